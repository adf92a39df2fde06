#include "tools/model/glyph_table.h"

#include <algorithm>
#include <bit>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace tools {
namespace {
constexpr uint64_t kOnes = 0x0101010101010101ull;
constexpr uint64_t kHighBits = 0x8080808080808080ull;
constexpr uint64_t kLowBits = 0x7F7F7F7F7F7F7F7Full;

template <typename Word>
uint64_t Load(const char* at) {
  Word word;
  std::memcpy(&word, at, sizeof word);
  return word;
}

// The `left` bytes at `at` (1 to 7) in the low bytes of a word, the others
// zero, read in two loads that may overlap (a little-endian machine's).
uint64_t Last(const char* at, std::size_t left) {
  if (left >= 4) return Load<uint32_t>(at) | (Load<uint32_t>(at + left - 4) << (8 * (left - 4)));
  if (left >= 2) return Load<uint16_t>(at) | (Load<uint16_t>(at + left - 2) << (8 * (left - 2)));
  return static_cast<uint8_t>(*at);
}
// The `count` bytes at `at` (`sizeof(Word)` to twice that) to `out`, in
// two copies of a word that overlap.
template <typename Word>
void CopyTwoWords(char* out, const char* at, std::size_t count) {
  Word first, last;
  std::memcpy(&first, at, sizeof first);
  std::memcpy(&last, at + count - sizeof last, sizeof last);
  std::memcpy(out, &first, sizeof first);
  std::memcpy(out + count - sizeof last, &last, sizeof last);
}

// `count` bytes (fewer than sixteen) from `at` to `out`, none read or
// written outside them.
void CopyFew(char* out, const char* at, std::size_t count) {
  if (count >= 8) CopyTwoWords<uint64_t>(out, at, count);
  else if (count >= 4) CopyTwoWords<uint32_t>(out, at, count);
  else if (count >= 2) CopyTwoWords<uint16_t>(out, at, count);
  else if (count == 1) *out = *at;
}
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

uint64_t GlyphTable::NotPlain(uint64_t eight) const {
  // Per byte, without carries from one byte into the next: each test works
  // on the low seven bits, whose sum with a constant below 128 stays in the
  // byte, and leaves its answer in the byte's high bit.
  const uint64_t low = eight & kLowBits;
  const uint64_t at_least_32 = low + kOnes * (0x80 - 0x20);
  const uint64_t at_least_127 = low + kOnes * (0x80 - 0x7F);
  uint64_t plain = ~eight & at_least_32 & ~at_least_127;
  for (std::size_t i = 0; i < special_count_; ++i) plain &= (low ^ specials_[i]) + kLowBits;
  return ~plain & kHighBits;
}

#if defined(__SSE2__)
unsigned GlyphTable::NotPlain16(const char* at) const {
  // Signed compares: the bytes from 128 up are below 32 too.
  const __m128i sixteen = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
  __m128i plain = _mm_and_si128(_mm_cmpgt_epi8(sixteen, _mm_set1_epi8(0x1F)),
                                _mm_cmpgt_epi8(_mm_set1_epi8(0x7F), sixteen));
  for (std::size_t i = 0; i < special_count_; ++i)
    plain = _mm_andnot_si128(_mm_cmpeq_epi8(sixteen, _mm_set1_epi8(static_cast<char>(specials_[i] & 0xFF))), plain);
  return ~static_cast<unsigned>(_mm_movemask_epi8(plain)) & 0xFFFFu;
}
#endif

bool GlyphTable::StandsForItself(std::string_view bytes) const {
  const char* at = bytes.data();
  const char* const end = at + bytes.size();
  if constexpr (std::endian::native == std::endian::little) {
    if (runs_) {
#if defined(__SSE2__)
      for (; end - at >= 16; at += 16)
        if (NotPlain16(at) != 0) return false;
#endif
      for (; end - at >= 8; at += 8)
        if (NotPlain(Load<uint64_t>(at)) != 0) return false;
      if (at == end) return true;
      const auto left = static_cast<std::size_t>(end - at);
      return NotPlain(Last(at, left) | (filler_ & ~(~uint64_t{0} >> (64 - 8 * left)))) == 0;
    }
  }
  for (; at < end; ++at) {
    const auto b = static_cast<uint8_t>(*at);
    if (size_[b] != 1 || text_[b][0] != *at) return false;
  }
  return true;
}

char* GlyphTable::Write(char* out, std::string_view bytes) const {
  const char* at = bytes.data();
  const char* const end = at + bytes.size();
  if constexpr (std::endian::native == std::endian::little) {
    if (runs_) {
#if defined(__SSE2__)
      // Sixteen bytes a time where the machine has the instructions.
      while (end - at >= 16) {
        const unsigned odd = NotPlain16(at);
        std::memcpy(out, at, 16);
        if (odd == 0) {
          out += 16;
          at += 16;
          continue;
        }
        const auto plain = static_cast<std::size_t>(std::countr_zero(odd));
        out = Put(out + plain, at[plain]);
        at += plain + 1;
      }
      // The last few as the end of a window of sixteen that ends where the
      // text does, the bytes already done masked off: one test instead of
      // the eight-byte steps below.
      if (bytes.size() >= 16) {
        while (at < end) {
          const auto left = static_cast<std::size_t>(end - at);
          const unsigned odd = NotPlain16(end - 16) >> (16 - left);
          const std::size_t plain = odd == 0 ? left : static_cast<std::size_t>(std::countr_zero(odd));
          CopyFew(out, at, plain);
          out += plain;
          at += plain;
          if (at < end) out = Put(out, *at++);
        }
        return out;
      }
#endif
      // Eight bytes a time: the plain ones before the first that is not
      // copied as they stand (all eight are, the surplus overwritten), then
      // that one looked up.
      while (end - at >= 8) {
        const uint64_t eight = Load<uint64_t>(at);
        const uint64_t odd = NotPlain(eight);
        std::memcpy(out, &eight, 8);
        if (odd == 0) {
          out += 8;
          at += 8;
          continue;
        }
        const auto plain = static_cast<std::size_t>(std::countr_zero(odd) / 8);
        out = Put(out + plain, at[plain]);
        at += plain + 1;
      }
      // The last few the same way, filled up to eight with a plain byte.
      while (at < end) {
        const auto left = static_cast<std::size_t>(end - at);
        const uint64_t eight = Last(at, left) | (filler_ & ~(~uint64_t{0} >> (64 - 8 * left)));
        const uint64_t odd = NotPlain(eight);
        std::memcpy(out, &eight, 8);
        if (odd == 0) return out + left;
        const auto plain = static_cast<std::size_t>(std::countr_zero(odd) / 8);
        out = Put(out + plain, at[plain]);
        at += plain + 1;
      }
      return out;
    }
  }
  while (at < end) out = Put(out, *at++);
  return out;
}

}  // namespace tools
