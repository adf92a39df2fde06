#pragma once
// The conflicts of a merge as lines of text, and the file beside the data
// that keeps them (JSON), so that `verbtool conflicts` shows them again.
#include <cstddef>
#include <string>
#include <vector>

#include "tools/model/cp437_codec.h"
#include "tools/model/data_folder.h"
#include "tools/model/entry_merge.h"

namespace tools {

inline constexpr const char* kConflictsFile = "verbtool-merge.conflicts";

// One line each, ending in a newline.
std::string ConflictLines(const std::vector<MergeConflict>& conflicts, const Cp437Codec& codec);

// The file's text for `conflicts`.
std::string ConflictsFileText(const std::vector<MergeConflict>& conflicts, const Cp437Codec& codec);
// The lines again from the file's text, and how many of them are conflicts
// (not kept edits); throws ToolError when it is not such a file.
struct KeptReport {
  std::string lines;
  std::size_t conflicts = 0;
};
KeptReport ConflictLinesOfFile(const std::string& text, const std::string& shown);

// Writes the file into `folder` (a new file renamed into place, never
// through a symbolic link), or removes an old one when there are none.
// Throws ToolError.
void KeepConflicts(const std::string& folder, const std::vector<MergeConflict>& conflicts, const Cp437Codec& codec);

}  // namespace tools
