/*
 * Makes text printable for messages by spelling out unwanted bytes as hex: QuoteInput judges
 * single bytes, EscapeControls whole code points.
 */
#include "tools/model/quote_input.h"

#include <cstdint>

#include "tools/model/cp437_codec.h"

namespace tools {

std::string QuoteInput(std::string_view text) {
  constexpr char kHex[] = "0123456789ABCDEF";
  constexpr std::size_t kShown = 40;
  std::string out = "\"";
  for (std::size_t i = 0; i < text.size() && i < kShown; ++i) {
    const auto byte = static_cast<uint8_t>(text[i]);
    if (byte >= 0x20 && byte < 0x7F) {
      out.push_back(static_cast<char>(byte));
    } else {
      out += "\\x";
      out.push_back(kHex[byte >> 4]);
      out.push_back(kHex[byte & 0xF]);
    }
  }
  // Exactly 40 bytes are shown whole; the dots need a 41st.
  if (text.size() > kShown) out += "...";
  return out + "\"";
}

std::string EscapeControls(std::string_view text) {
  constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size());
  for (std::size_t pos = 0; pos < text.size();) {
    const std::size_t at = pos;
    // pos moves past the character when one is decoded; a failure steps one byte below, so the
    // loop advances either way.
    const auto c = NextCodePoint(text, pos);
    if (c && (*c == U'\n' || (*c >= 0x20 && *c != 0x7F && (*c < 0x80 || *c >= 0xA0)))) {
      out.append(text.substr(at, pos - at));
      continue;
    }
    // A control character (all of its bytes) or one byte that is not UTF-8.
    if (!c) pos = at + 1;
    // U+0085 is the bytes C2 85, so it comes out as \xC2\x85.
    for (std::size_t i = at; i < pos; ++i) {
      const auto byte = static_cast<uint8_t>(text[i]);
      out += "\\x";
      out.push_back(kHex[byte >> 4]);
      out.push_back(kHex[byte & 0xF]);
    }
  }
  return out;
}

}  // namespace tools
