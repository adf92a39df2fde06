#include "tools/model/json_text.h"

namespace tools {

GlyphTable JsonGlyphs(const Cp437Codec& codec) {
  GlyphTable glyphs(codec);
  // Byte 0 is the only code point below U+0020 that a glyph text holds.
  glyphs.Replace(0, "\\u0000").Replace('"', "\\\"").Replace('\\', "\\\\");
  return glyphs;
}

char* WriteJsonString(char* out, std::string_view bytes, const GlyphTable& json_glyphs) {
  *out++ = '"';
  out = json_glyphs.Write(out, bytes);
  *out++ = '"';
  return out;
}

}  // namespace tools
