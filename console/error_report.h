#pragma once
// Shows the error stop on the console: the report line, and on an
// interactive console the key wait.  The caller then ends with status 255.
#include <functional>
#include <string>

#include "console/error_stop.h"

namespace console {

class Pc;

void ShowErrorStop(Pc& pc, const ErrorStop& stop);

// Runs the program's body on `pc`.  An error stop, or a memory failure
// anywhere (which is the error stop "Out of memory"), is shown by
// ShowErrorStop; the report line is left in `report` for standard error and
// the result is 255.  A body that returns gives 0.
int RunWithErrorStop(Pc& pc, const std::function<void()>& body, std::string& report);

}  // namespace console
