#pragma once
// A lossless mapping between the bytes of the data files and Unicode text:
// every byte has one character and every such character one byte.  The
// console's table shows byte 0 as a blank, which would collide with byte 32,
// so here byte 0 has no glyph and is left to the writers to escape.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tools {

class Cp437Codec {
 public:
  Cp437Codec();

  // The code point written for a byte: its code page 437 glyph, or 0 for
  // byte 0 (which has no glyph of its own).
  char32_t CodePoint(uint8_t byte) const { return glyphs_[byte]; }
  // The byte a code point reads back as.  Code points below 128 stand for
  // the byte of the same value (so controls typed as such are taken too);
  // the glyphs of bytes 1 to 31 and 127 to 255 give their bytes.
  std::optional<uint8_t> Byte(char32_t code_point) const;

  // A byte's glyph in UTF-8 (byte 0 becomes U+0000).
  std::string_view Glyph(uint8_t byte) const { return {utf8_[byte].data(), utf8_size_[byte]}; }
  void AppendGlyph(std::string& out, uint8_t byte) const { out.append(utf8_[byte].data(), utf8_size_[byte]); }
  // Bytes to UTF-8 glyphs, with no escapes at all (byte 0 becomes U+0000).
  std::string ToUtf8(std::string_view bytes) const;
  // The same into `out`, whose room is kept from call to call.
  void ToUtf8(std::string_view bytes, std::string& out) const;
  // UTF-8 text back to bytes; nullopt with `error` set when the text is not
  // valid UTF-8 or holds a character that has no byte.
  std::optional<std::string> FromUtf8(std::string_view text, std::string& error) const;
  // The message for a character that has no byte.
  static std::string NoByteMessage(char32_t code_point);

 private:
  std::array<char32_t, 256> glyphs_{};
  // Each byte's glyph already in UTF-8: at most three bytes, and its length.
  std::array<std::array<char, 3>, 256> utf8_{};
  std::array<uint8_t, 256> utf8_size_{};
  std::vector<std::pair<char32_t, uint8_t>> inverse_;  // sorted by code point
};

void AppendUtf8(std::string& out, char32_t code_point);
// The code point that starts at `pos`, moving `pos` past it; nullopt for a
// malformed, overlong or surrogate sequence (pos is then left unchanged).
std::optional<char32_t> NextCodePoint(std::string_view text, std::size_t& pos);

}  // namespace tools
