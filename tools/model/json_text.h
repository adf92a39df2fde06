#pragma once
// Text as a JSON string of code page 437 glyphs, as the JSON export and
// `find --format=json` write it: byte 0 as \u0000, quote and backslash
// escaped, every other byte its glyph.
#include <string_view>

#include "tools/model/cp437_codec.h"
#include "tools/model/glyph_table.h"

namespace tools {

GlyphTable JsonGlyphs(const Cp437Codec& codec);
// `bytes` in double quotes at `out`, which has room for two bytes and
// GlyphTable::kRoomPerByte per byte; returns the end.
char* WriteJsonString(char* out, std::string_view bytes, const GlyphTable& json_glyphs);

}  // namespace tools
