#pragma once
// `verbtool merge [-o OUT] BASE OURS THEIRS`: two dictionaries that grew
// from BASE merged entry by entry (model/entry_merge.h) into OUT (OURS when
// not given), written under OUT's lock as one pair, sorted as the exit pass
// leaves a list, the old pair kept as .bak.  Conflicts are printed and kept
// in OUT's verbtool-merge.conflicts; `verbtool conflicts` shows them again.
#include <iosfwd>
#include <string>

#include "tools/model/cp437_codec.h"
#include "tools/model/data_image.h"
#include "tools/model/entry_merge.h"

namespace tools {

struct PairMerge {
  DataImage image;
  std::vector<MergeConflict> conflicts;
};

// The merge of three pairs in memory, laid out over ours' notes.  Throws
// ToolError when the result is more than the editor takes.
PairMerge MergePairs(const DataImage& base, const DataImage& ours, const DataImage& theirs);

// kExitOk when clean (kept edits of deleted entries reported), kExitFindings
// with conflicts.  Throws ToolError.
int RunMerge(const std::string& base, const std::string& ours, const std::string& theirs, std::string out_folder,
             const Cp437Codec& codec, std::ostream& out, std::ostream& err);

// `verbtool conflicts`: the conflicts and kept edits the last merge into
// `folder` reported; kExitFindings when there are conflicts among them.
int RunConflicts(const std::string& folder, std::ostream& out);

// Throws ToolError when a merged dictionary has more entries than the editor takes.
void CheckEntryCount(std::size_t entries, const std::string& what);

}  // namespace tools
