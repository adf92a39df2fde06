#pragma once
// Shows the error stop on the console: the report line, and on an
// interactive console the key wait.  The caller then ends with status 255.
#include "console/error_stop.h"

namespace console {

class Pc;

void ShowErrorStop(Pc& pc, const ErrorStop& stop);

}  // namespace console
