#pragma once
// One text field with the escapes of the TSV form, which the CSV form and
// the listings of find share: bytes as their code page 437 glyphs, with
// backslash escapes for what a line of tab-separated text cannot hold.
//   \\   a backslash (byte 92)
//   \0   a zero byte
//   \xHH the byte HH (two hex digits); written for a blank or a byte 255
//        that ends a field, which text editors like to strip
#include <optional>
#include <string>
#include <string_view>

#include "tools/model/cp437_codec.h"
#include "tools/model/glyph_table.h"

namespace tools {

enum class TrailingBlanks {
  kDrop,    // fixed fields: the blanks that pad them are left out
  kEscape,  // free text: every byte is kept, a final blank escaped
};

std::string EncodeTsvText(std::string_view bytes, const Cp437Codec& codec, TrailingBlanks trailing);
// The glyphs with the escapes above, made once for many fields.
GlyphTable TsvGlyphs(const Cp437Codec& codec);
// EncodeTsvText written at `out`, which has room for
// GlyphTable::kRoomPerByte bytes per byte; returns the end.
char* WriteTsvText(char* out, std::string_view bytes, const GlyphTable& tsv_glyphs, TrailingBlanks trailing);
// How a form writes a text field at `out`, with the room WriteTsvText
// needs (which is the TSV form's); returns the end.
using FieldWriter = char* (*)(char* out, std::string_view bytes, const GlyphTable& glyphs, TrailingBlanks trailing);
// nullopt with `error` set for a bad escape, malformed UTF-8 or a character
// that has no byte.
std::optional<std::string> DecodeTsvText(std::string_view text, const Cp437Codec& codec, std::string& error);

}  // namespace tools
