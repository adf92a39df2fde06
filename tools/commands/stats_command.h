#pragma once
// `verbtool stats`: the figures of a folder's dictionary, as text or JSON.
#include <iosfwd>
#include <string>

#include "tools/model/cp437_codec.h"

namespace tools {

// Throws ToolError.
int RunStats(const std::string& folder, bool json, const Cp437Codec& codec, std::ostream& out);

}  // namespace tools
