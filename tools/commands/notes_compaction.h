#pragma once
// A notes file cut down to the bytes that some entry shows.  Windows that
// shared or overlapped text go on doing so, their starts renumbered; every
// entry shows exactly the text it showed before.
#include <cstdint>
#include <string>
#include <vector>

#include "editor/verb_record.h"

namespace tools {

struct CompactedNotes {
  std::string notes;
  std::vector<editor::VerbRecord> entries;  // the entries given, starts renumbered
};

// A window that shows nothing keeps its numbers, except that a start inside
// the file moves with the bytes around it.  Throws ToolError should the
// result show any entry a different text (it never should).
CompactedNotes CompactNotes(const std::vector<editor::VerbRecord>& entries, const std::string& notes);

}  // namespace tools
