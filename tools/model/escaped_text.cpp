/*
 * Writes the bytes of a field as escaped UTF-8 and reads them back. Writing goes through a glyph
 * table that already holds the escapes for zero and backslash, so only the last byte needs a test
 * of its own. Reading takes one escape or one code point at a time and stops at the first error.
 */
#include "tools/model/escaped_text.h"

#include <cstdint>

#include "tools/model/unpadded_field.h"

namespace tools {
namespace {
constexpr char kHex[] = "0123456789ABCDEF";

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}
}  // namespace

GlyphTable TsvGlyphs(const Cp437Codec& codec) {
  GlyphTable glyphs(codec);
  glyphs.Replace(0, "\\0").Replace('\\', "\\\\");
  return glyphs;
}

char* WriteTsvText(char* out, std::string_view bytes, const GlyphTable& tsv_glyphs, TrailingBlanks trailing) {
  const std::size_t end = trailing == TrailingBlanks::kDrop ? WithoutTrailingBlanks(bytes).size() : bytes.size();
  // A field with nothing left to write ends here; otherwise end - 1 below would wrap around.
  if (end == 0) return out;
  out = tsv_glyphs.Write(out, bytes.substr(0, end - 1));
  const auto last = static_cast<uint8_t>(bytes[end - 1]);
  // Only the final byte is escaped: of two blanks kept at the end, the first is written plainly
  // and the second as \x20, which then ends the field.
  if (last != ' ' && last != 0xFF) return tsv_glyphs.Put(out, bytes[end - 1]);
  *out++ = '\\';
  *out++ = 'x';
  *out++ = kHex[last >> 4];
  *out++ = kHex[last & 0xF];
  return out;
}

std::string EncodeTsvText(std::string_view bytes, const Cp437Codec& codec, TrailingBlanks trailing) {
  // Room for the longest possible form is made first, then cut to what was written.
  std::string out(bytes.size() * GlyphTable::kRoomPerByte, '\0');
  out.resize(static_cast<std::size_t>(WriteTsvText(out.data(), bytes, TsvGlyphs(codec), trailing) - out.data()));
  return out;
}

std::optional<std::string> DecodeTsvText(std::string_view text, const Cp437Codec& codec, std::string& error) {
  std::string bytes;
  bytes.reserve(text.size());
  for (std::size_t pos = 0; pos < text.size();) {
    if (text[pos] == '\\') {
      // The zero stands in when no character follows. A real zero byte in the text gives the same
      // value, so the test of pos + 1 further down tells the two apart.
      const char kind = pos + 1 < text.size() ? text[pos + 1] : '\0';
      if (kind == '\\') {
        bytes.push_back('\\');
        pos += 2;
      } else if (kind == '0') {
        bytes.push_back('\0');
        pos += 2;
      } else if (kind == 'x') {
        const int high = pos + 2 < text.size() ? HexValue(text[pos + 2]) : -1;
        const int low = pos + 3 < text.size() ? HexValue(text[pos + 3]) : -1;
        if (high < 0 || low < 0) {
          error = "\\x needs two hex digits";
          return std::nullopt;
        }
        // For \x41 this is 4 * 16 + 1 = 65.
        bytes.push_back(static_cast<char>(high * 16 + low));
        pos += 4;
      } else if (pos + 1 >= text.size()) {
        error = "a backslash ends the field (write \\\\ for a backslash)";
        return std::nullopt;
      } else if (kind > ' ' && kind < 0x7F) {
        error = "unknown escape \\" + std::string(1, kind) + " (write \\\\ for a backslash)";
        return std::nullopt;
      } else {
        error = "unknown escape after a backslash (write \\\\ for a backslash)";
        return std::nullopt;
      }
      continue;
    }
    // NextCodePoint moves pos, so the start is kept for the message, which counts bytes from 1.
    const std::size_t at = pos;
    const auto c = NextCodePoint(text, pos);
    if (!c) {
      error = "not valid UTF-8 at byte " + std::to_string(at + 1);
      return std::nullopt;
    }
    const auto byte = codec.Byte(*c);
    if (!byte) {
      error = Cp437Codec::NoByteMessage(*c);
      return std::nullopt;
    }
    bytes.push_back(static_cast<char>(*byte));
  }
  return bytes;
}

}  // namespace tools
