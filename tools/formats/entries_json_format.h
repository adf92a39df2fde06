#pragma once
// The entries layout (tools/model/entries_layout.h) as JSON: an array of
// objects with the members verb, flags (the letters), definition and note,
// strings of code page 437 glyphs (byte 0 as \u0000).
#include <iosfwd>
#include <string_view>

#include "tools/model/cp437_codec.h"
#include "tools/model/export_settings.h"
#include "tools/model/export_source.h"
#include "tools/model/import_builder.h"
#include "tools/model/import_settings.h"

namespace tools {

// Every entry but those with a blank verb, in the file's order.
void WriteEntriesJsonTo(const ExportSource& source, const Cp437Codec& codec, const ExportSettings& settings,
                        std::ostream& out);
// Any of the members in each object; verb is needed.
ImportDocument ReadEntriesJson(std::string_view text, const Cp437Codec& codec, const ImportSettings& settings);
// Whether the text is a JSON array (the dump is an object).
bool LooksLikeEntriesJson(std::string_view text);

}  // namespace tools
