#pragma once
// The entries layout (tools/model/entries_layout.h) as CSV for spreadsheets:
// RFC 4180, UTF-8 with a byte order mark (which is how spreadsheets tell
// UTF-8), CR LF line ends.  Cells hold each byte as its code page 437
// glyph with no escapes at all, byte 0 as the blank the editor shows.
#include <iosfwd>
#include <string_view>

#include "tools/model/cp437_codec.h"
#include "tools/model/entry_list.h"
#include "tools/model/export_settings.h"
#include "tools/model/export_source.h"
#include "tools/model/import_builder.h"
#include "tools/model/import_settings.h"

namespace tools {

// Every entry but those with a blank verb, in the file's order.
void WriteEntriesCsvTo(const ExportSource& source, const Cp437Codec& codec, const ExportSettings& settings,
                       std::ostream& out);
// `entries`, their notes read from `source` (find's listing).
void WriteEntriesCsvList(const ExportSource& source, EntrySpan entries, const Cp437Codec& codec, std::ostream& out);
// Any of the columns in any order, as the header row says.
ImportDocument ReadEntriesCsv(std::string_view text, const Cp437Codec& codec, const ImportSettings& settings);
// Whether the first row is a header of the layout, comma-separated.
bool LooksLikeEntriesCsv(std::string_view text);

}  // namespace tools
