#include "tools/model/glyph_table.h"

#include <algorithm>
#include <cstring>

namespace tools {
namespace {
constexpr uint64_t kOnes = 0x0101010101010101ull;
constexpr uint64_t kHighBits = 0x8080808080808080ull;

// Whether some byte of `x` is zero.
constexpr bool HasZero(uint64_t x) { return ((x - kOnes) & ~x & kHighBits) != 0; }
// Whether some byte of `x`, all of them below 128, is below `n` (n <= 128).
constexpr bool HasLess(uint64_t x, uint8_t n) { return ((x - kOnes * n) & ~x & kHighBits) != 0; }
}  // namespace

GlyphTable::GlyphTable(const Cp437Codec& codec) {
  for (std::size_t byte = 0; byte < 256; ++byte) Set(static_cast<uint8_t>(byte), codec.Glyph(static_cast<uint8_t>(byte)));
  FindSpecials();
}

GlyphTable& GlyphTable::Replace(uint8_t byte, std::string_view text) {
  Set(byte, text);
  FindSpecials();
  return *this;
}

void GlyphTable::Set(uint8_t byte, std::string_view text) {
  const std::size_t size = std::min(text.size(), kMaxText);
  text_[byte] = {};
  std::copy_n(text.begin(), size, text_[byte].begin());
  size_[byte] = static_cast<uint8_t>(size);
}

void GlyphTable::FindSpecials() {
  // Which printable ASCII bytes a run of plain bytes must not hold.
  special_count_ = 0;
  runs_ = true;
  for (std::size_t b = 0x20; b < 0x7F; ++b) {
    if (size_[b] == 1 && text_[b][0] == static_cast<char>(b)) continue;
    if (special_count_ == specials_.size()) {
      runs_ = false;
      break;
    }
    specials_[special_count_++] = kOnes * static_cast<uint64_t>(b);
  }
  for (std::size_t b = 0x20; b < 0x7F; ++b) {
    if (size_[b] == 1 && text_[b][0] == static_cast<char>(b)) {
      filler_ = kOnes * static_cast<uint64_t>(b);
      break;
    }
  }
}

bool GlyphTable::Plain(uint64_t eight) const {
  if ((eight & kHighBits) != 0 || HasLess(eight, 0x20) || HasZero(eight ^ (kOnes * 0x7F))) return false;
  for (std::size_t i = 0; i < special_count_; ++i)
    if (HasZero(eight ^ specials_[i])) return false;
  return true;
}

char* GlyphTable::Write(char* out, std::string_view bytes) const {
  const char* at = bytes.data();
  const char* const end = at + bytes.size();
  if (runs_) {
    while (end - at >= 8) {
      uint64_t eight = 0;
      std::memcpy(&eight, at, 8);
      if (Plain(eight)) {
        std::memcpy(out, at, 8);
        out += 8;
      } else {
        for (int i = 0; i < 8; ++i) out = Put(out, at[i]);
      }
      at += 8;
    }
    // The last few bytes filled up to eight with a plain byte, so that a
    // short text of plain bytes is one copy too.
    if (at < end) {
      const auto left = static_cast<std::size_t>(end - at);
      uint64_t eight = filler_;
      std::memcpy(&eight, at, left);
      if (Plain(eight)) {
        std::memcpy(out, &eight, 8);
        return out + left;
      }
    }
  }
  while (at < end) out = Put(out, *at++);
  return out;
}

}  // namespace tools
