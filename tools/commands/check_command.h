#pragma once
// `verbtool check`: the faults of a folder's data files, one line each, and
// a compact that was interrupted.
#include <iosfwd>
#include <string>

#include "tools/model/cp437_codec.h"

namespace tools {

// kExitFindings when there is anything to report.  Throws ToolError.
int RunCheck(const std::string& folder, const Cp437Codec& codec, std::ostream& out);

}  // namespace tools
