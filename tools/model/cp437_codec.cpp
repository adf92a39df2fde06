/*
 * Builds its tables once in the constructor, then converts through them in both directions. Bytes
 * become text by indexing the ready-made UTF-8 glyphs; text becomes bytes by decoding one code
 * point at a time and searching the sorted inverse table. The two free functions at the end handle
 * UTF-8 itself, without regard to the code page.
 */
#include "tools/model/cp437_codec.h"

#include <algorithm>
#include <cstdio>

#include "console/code_page_437.h"

namespace tools {

Cp437Codec::Cp437Codec() {
  for (std::size_t byte = 1; byte < glyphs_.size(); ++byte) {
    glyphs_[byte] = console::Cp437ToUnicode(static_cast<uint8_t>(byte));
    // Code points below 0x80 stay out of the inverse because Byte returns them directly.
    if (glyphs_[byte] >= 0x80) inverse_.emplace_back(glyphs_[byte], static_cast<uint8_t>(byte));
  }
  glyphs_[0] = 0;
  // Byte searches this table by halves, so it must be sorted before the first lookup.
  std::sort(inverse_.begin(), inverse_.end());
  for (std::size_t byte = 0; byte < glyphs_.size(); ++byte) {
    std::string encoded;
    AppendUtf8(encoded, glyphs_[byte]);
    utf8_size_[byte] = static_cast<uint8_t>(std::min(encoded.size(), utf8_[byte].size()));
    std::copy_n(encoded.begin(), utf8_size_[byte], utf8_[byte].begin());
  }
}

std::optional<uint8_t> Cp437Codec::Byte(char32_t code_point) const {
  if (code_point < 0x80) return static_cast<uint8_t>(code_point);
  // Byte 0 makes the smallest possible pair for this code point, so the search lands on its entry
  // if there is one. For é (U+00E9) it finds the pair with byte 0x82.
  const auto it = std::lower_bound(inverse_.begin(), inverse_.end(), std::make_pair(code_point, uint8_t{0}));
  if (it == inverse_.end() || it->first != code_point) return std::nullopt;
  return it->second;
}

std::string Cp437Codec::ToUtf8(std::string_view bytes) const {
  std::string out;
  ToUtf8(bytes, out);
  return out;
}

void Cp437Codec::ToUtf8(std::string_view bytes, std::string& out) const {
  // Sized for the longest glyphs first, cut to what was written: text is
  // decoded for every entry that find looks at.
  out.resize(bytes.size() * 3);
  std::size_t at = 0;
  for (const char c : bytes) {
    const auto byte = static_cast<uint8_t>(c);
    const auto& glyph = utf8_[byte];
    // Three bytes are copied whatever the glyph's length, which avoids a branch; the next glyph or
    // the final resize removes the surplus. For A followed by é, at moves by 1 and then 2, and 3
    // of the 6 bytes remain.
    out[at] = glyph[0];
    out[at + 1] = glyph[1];
    out[at + 2] = glyph[2];
    at += utf8_size_[byte];
  }
  out.resize(at);
}

std::optional<std::string> Cp437Codec::FromUtf8(std::string_view text, std::string& error) const {
  std::string bytes;
  bytes.reserve(text.size());
  for (std::size_t pos = 0; pos < text.size();) {
    // Kept for the message, which counts bytes from 1.
    const std::size_t at = pos;
    const auto c = NextCodePoint(text, pos);
    if (!c) {
      error = "not valid UTF-8 at byte " + std::to_string(at + 1);
      return std::nullopt;
    }
    const auto byte = Byte(*c);
    if (!byte) {
      error = NoByteMessage(*c);
      return std::nullopt;
    }
    bytes.push_back(static_cast<char>(*byte));
  }
  return bytes;
}

std::string Cp437Codec::NoByteMessage(char32_t code_point) {
  char name[16];
  std::snprintf(name, sizeof name, "U+%04X", static_cast<unsigned>(code_point));
  return std::string("character ") + name + " is not in code page 437";
}

void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (c >> 18)));
    out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

std::optional<char32_t> NextCodePoint(std::string_view text, std::size_t& pos) {
  if (pos >= text.size()) return std::nullopt;
  const auto lead = static_cast<uint8_t>(text[pos]);
  std::size_t extra = 0;
  char32_t c = 0;
  // The smallest value that needs this length; anything below it is overlong. C0 80 decodes to 0,
  // which is under 0x80 and refused.
  char32_t least = 0;
  if (lead < 0x80) {
    ++pos;
    return lead;
  } else if ((lead & 0xE0) == 0xC0) {
    extra = 1, c = lead & 0x1Fu, least = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    extra = 2, c = lead & 0x0Fu, least = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    extra = 3, c = lead & 0x07u, least = 0x10000;
  } else {
    return std::nullopt;
  }
  // The difference still counts the lead byte, so it must exceed extra: a two-byte lead at the
  // very end gives 1 <= 1 and fails.
  if (text.size() - pos <= extra) return std::nullopt;
  for (std::size_t i = 1; i <= extra; ++i) {
    const auto next = static_cast<uint8_t>(text[pos + i]);
    if ((next & 0xC0) != 0x80) return std::nullopt;
    c = (c << 6) | (next & 0x3Fu);
  }
  if (c < least || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return std::nullopt;
  // Moved only after every check has passed, so a failed call leaves the caller's position alone.
  pos += extra + 1;
  return c;
}

}  // namespace tools
