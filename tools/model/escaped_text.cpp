#include "tools/model/escaped_text.h"

#include <cstdint>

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

std::string EncodeTsvText(std::string_view bytes, const Cp437Codec& codec, TrailingBlanks trailing) {
  std::size_t end = bytes.size();
  if (trailing == TrailingBlanks::kDrop) {
    while (end > 0 && bytes[end - 1] == ' ') --end;
  }
  std::string out;
  out.reserve(end * 2 + 8);
  for (std::size_t i = 0; i < end; ++i) {
    const auto byte = static_cast<uint8_t>(bytes[i]);
    if (byte == 0) {
      out += "\\0";
    } else if (byte == '\\') {
      out += "\\\\";
    } else if (i + 1 == end && (byte == ' ' || byte == 0xFF)) {
      out += "\\x";
      out.push_back(kHex[byte >> 4]);
      out.push_back(kHex[byte & 0xF]);
    } else {
      codec.AppendGlyph(out, byte);
    }
  }
  return out;
}

std::optional<std::string> DecodeTsvText(std::string_view text, const Cp437Codec& codec, std::string& error) {
  std::string bytes;
  bytes.reserve(text.size());
  for (std::size_t pos = 0; pos < text.size();) {
    if (text[pos] == '\\') {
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
