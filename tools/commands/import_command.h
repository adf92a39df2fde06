#pragma once
// `verbtool import`: both data files built from a file in any format of the
// table that import takes, told apart by its name or its text.  Nothing is
// written when the file has errors; they go to `err`, by line.
#include <iosfwd>
#include <string>

#include "tools/model/cp437_codec.h"

namespace tools {

// `source` is a path, or "-" for `in`.  Throws ToolError.
int RunImport(const std::string& folder, const std::string& source, bool force, const Cp437Codec& codec,
              std::istream& in, std::ostream& err);

}  // namespace tools
