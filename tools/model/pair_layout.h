#pragma once
// Merged entries put back into the two data files.  A note keeps the window
// it has on ours where that shows its text; any other text is added at the
// end of the notes file, as the editor adds a new note.  Under git one of
// the two files may be given already (git took one side's file whole); the
// other is then made to fit it, or the entries that cannot be are named.
#include <string>
#include <vector>

#include "tools/model/data_image.h"
#include "tools/model/entry_merge.h"

namespace tools {

struct PairLayout {
  DataImage image;
  // Entries whose text or fields the given file cannot show.
  std::vector<EntryKey> misfits;
};

// Both files free: the notes start as `ours_notes`.  Throws ToolError when
// the notes would grow past what a window can address.
PairLayout LayOutPair(const std::vector<MergedEntry>& entries, const std::string& ours_notes);

// The notes file is `notes` as it is: each window is one of the sides'
// that shows the text there, or the first place that holds the text.
PairLayout LayOutIntoNotes(const std::vector<MergedEntry>& entries, const std::string& notes);

// The verb list is `list` as it is: its entries must be the merged ones
// (same keys, flags and definitions), and the notes start as `notes` with
// each window's bytes written to show the merged text.
PairLayout LayOutOverList(const std::vector<MergedEntry>& entries, const DataImage& list, const std::string& notes);

}  // namespace tools
