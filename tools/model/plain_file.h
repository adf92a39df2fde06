#pragma once
// Files that are not the data files, named by their own paths: an import's
// input, git's configuration files, the merge driver's result and the list
// of a merge's conflicts.  Every failure throws ToolError naming the path.
#include <string>
#include <string_view>

namespace tools {

// The file whole.
std::string ReadPlainFile(const std::string& path);
// `bytes` as the new contents of `path`: written to `path` + `suffix` (made
// anew, never through a link) and renamed over it, so a reader sees the old
// contents or the new ones.
void ReplacePlainFile(const std::string& path, std::string_view bytes, const std::string& suffix);
// `bytes` written over the contents of the existing file `path` in place.
void OverwritePlainFile(const std::string& path, std::string_view bytes);

}  // namespace tools
