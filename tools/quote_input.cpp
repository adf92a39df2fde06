/*
 * Escapes byte by byte, so a UTF-8 character beyond ASCII becomes two to four \xHH groups, and the
 * cut may fall inside it.
 */
#include "tools/quote_input.h"

#include <cstdint>

namespace tools {

std::string QuoteInput(std::string_view text) {
  constexpr char kHex[] = "0123456789ABCDEF";
  constexpr std::size_t kShown = 40;
  std::string out = "\"";
  for (std::size_t i = 0; i < text.size() && i < kShown; ++i) {
    // Unsigned, because a negative char would give kHex a negative index.
    const auto byte = static_cast<uint8_t>(text[i]);
    if (byte >= 0x20 && byte < 0x7F) {
      out.push_back(static_cast<char>(byte));
    } else {
      out += "\\x";
      out.push_back(kHex[byte >> 4]);
      out.push_back(kHex[byte & 0xF]);
    }
  }
  if (text.size() > kShown) out += "...";
  return out + "\"";
}

}  // namespace tools
