#pragma once
// The entries layout (tools/model/entries_layout.h) as tab-separated text:
// a header line naming the columns, then one line per entry, text fields
// in the escapes of the tsv dump (tools/model/escaped_text.h).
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
void WriteEntriesTsvTo(const ExportSource& source, const Cp437Codec& codec, const ExportSettings& settings,
                       std::ostream& out);
// `entries`, their notes read from `source` (find's listing).
void WriteEntriesTsvList(const ExportSource& source, EntrySpan entries, const Cp437Codec& codec, std::ostream& out);
// Any of the columns in any order, as the header line says.
ImportDocument ReadEntriesTsv(std::string_view text, const Cp437Codec& codec, const ImportSettings& settings);
// Whether the first line is a header of the layout, tab-separated.
bool LooksLikeEntriesTsv(std::string_view text);

}  // namespace tools
