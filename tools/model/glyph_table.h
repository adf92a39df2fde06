#pragma once
// What one output form writes for each byte of the data files: the byte's
// code page 437 glyph in UTF-8, or the form's own escape or entity for it.
// One lookup per byte, and runs of printable ASCII that stand for
// themselves copied eight bytes at a time: exports and queries turn every
// byte of the files into text, so this is where their time goes.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "tools/model/cp437_codec.h"

namespace tools {

class GlyphTable {
 public:
  // The longest text a byte may be given.
  static constexpr std::size_t kMaxText = 8;
  // The room Write needs at `out` for each byte it is given.
  static constexpr std::size_t kRoomPerByte = kMaxText;

  // Every byte as its glyph (byte 0 as U+0000, see Cp437Codec).
  explicit GlyphTable(const Cp437Codec& codec);
  // Byte `byte` written as `text` instead, at most kMaxText bytes.
  GlyphTable& Replace(uint8_t byte, std::string_view text);

  std::string_view Text(uint8_t byte) const { return {text_[byte].data(), size_[byte]}; }
  // The text of every byte of `bytes`, written at `out`, which has room
  // for kRoomPerByte bytes per byte; returns the end of what was written.
  char* Write(char* out, std::string_view bytes) const;
  // Whether every byte of `bytes` is its own text, so that the bytes are
  // already what Write would write.
  bool StandsForItself(std::string_view bytes) const;
  // One byte's text at `out` (room for kMaxText bytes).
  char* Put(char* out, char byte) const {
    const auto b = static_cast<uint8_t>(byte);
    __builtin_memcpy(out, text_[b].data(), kMaxText);
    return out + size_[b];
  }

 private:
  void Set(uint8_t byte, std::string_view text);
  void FindSpecials();
  // The high bit of each of eight bytes that is not printable ASCII
  // standing for itself.
  uint64_t NotPlain(uint64_t eight) const;
  // The same as a bit for each of the sixteen bytes at `at` (SSE2 only).
  unsigned NotPlain16(const char* at) const;

  std::array<std::array<char, kMaxText>, 256> text_{};
  std::array<uint8_t, 256> size_{};
  // The printable ASCII bytes (32 to 126) that do not stand for
  // themselves; with more than fit here, every byte is looked up.
  std::array<uint64_t, 4> specials_{};  // each byte repeated eight times
  std::size_t special_count_ = 0;
  uint64_t filler_ = 0;  // a plain byte eight times
  bool runs_ = true;  // whether runs of plain bytes are copied whole
};

}  // namespace tools
