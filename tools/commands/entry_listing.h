#pragma once
// The entries that `verbtool find` prints: a table cut to the terminal's
// width for people, tsv or json for scripts.
#include <cstddef>
#include <iosfwd>
#include <string>
#include <vector>

#include "editor/verb_record.h"
#include "tools/model/cp437_codec.h"

namespace tools {

struct ListedEntry {
  std::size_t number = 0;  // 1-based
  editor::VerbRecord record;
  std::string note;  // the bytes the editor shows
};

// Columns entry, verb, flags, definition and note in at most `width`
// characters a line; what does not fit is cut, with "…" where it was.
// Byte 0 is shown as a blank, as the editor shows it.
void WriteEntryTable(const std::vector<ListedEntry>& entries, std::size_t width, const Cp437Codec& codec,
                     std::ostream& out);
// One line per entry with the tsv form's escapes.
void WriteEntryTsv(const std::vector<ListedEntry>& entries, const Cp437Codec& codec, std::ostream& out);
// A JSON array of entry objects.
void WriteEntryJson(const std::vector<ListedEntry>& entries, const Cp437Codec& codec, std::ostream& out);

}  // namespace tools
