#pragma once
// `verbtool compact`: the exit pass on a folder's verb list, with `notes`
// the notes file cut to what the entries show; what was done, to `out`.
#include <iosfwd>
#include <string>

namespace tools {

// Takes the folder's lock.  Throws ToolError.
int RunCompact(const std::string& folder, bool notes, std::ostream& out);

}  // namespace tools
