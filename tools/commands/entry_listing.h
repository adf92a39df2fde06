#pragma once
// The entries that `verbtool find` prints: a table cut to the terminal's
// width for people, json for scripts (tsv and csv are the formats' entries
// layout).
#include <cstddef>
#include <iosfwd>
#include <vector>

#include "tools/model/cp437_codec.h"
#include "tools/model/export_source.h"

namespace tools {

// Entries of `source`: `entries[i]` is entry `numbers[i]` (from 1), its
// note read from `source`.
//
// Columns entry, verb, flags, definition and note in at most `width`
// characters a line; what does not fit is cut, with "…" where it was.
// Byte 0 is shown as a blank, as the editor shows it.
void WriteEntryTable(const ExportSource& source, EntrySpan entries, const std::vector<std::size_t>& numbers, std::size_t width,
                     const Cp437Codec& codec, std::ostream& out);
// A JSON array of entry objects.
void WriteEntryJson(const ExportSource& source, EntrySpan entries, const std::vector<std::size_t>& numbers, const Cp437Codec& codec,
                    std::ostream& out);

}  // namespace tools
