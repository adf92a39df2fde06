/*
 * Escapes markup characters, through a glyph table for code page 437 bytes and byte by byte for
 * other text.
 */
#include "tools/model/markup_text.h"

#include "tools/model/reader_text.h"

namespace tools {

GlyphTable MarkupGlyphs(const Cp437Codec& codec, MarkupQuotes quotes) {
  GlyphTable glyphs = ReaderGlyphs(codec);
  glyphs.Replace('&', "&amp;").Replace('<', "&lt;").Replace('>', "&gt;");
  if (quotes == MarkupQuotes::kEscape) glyphs.Replace('"', "&quot;");
  return glyphs;
}

std::string EscapeMarkup(std::string_view text) {
  std::string escaped;
  escaped.reserve(text.size());
  // What is written is not read again, so "<" gives "&lt;" while a given "&lt;" becomes
  // "&amp;lt;".
  for (const char c : text) {
    switch (c) {
      case '&': escaped += "&amp;"; break;
      case '<': escaped += "&lt;"; break;
      case '>': escaped += "&gt;"; break;
      case '"': escaped += "&quot;"; break;
      default: escaped += c;
    }
  }
  return escaped;
}

}  // namespace tools
