#include "tools/model/unpadded_field.h"

#include <bit>
#include <cstdint>
#include <cstring>

namespace tools {
namespace {

// The field up to its last byte that is not padding.  Fields are mostly
// padding (a verb of ten letters in 24 bytes), so eight bytes are looked at
// a time: `keep` maps each padding byte of a word to zero and every other
// byte to something else.
template <typename Keep, typename IsPadding>
std::string_view CutPadding(std::string_view field, Keep keep, IsPadding is_padding) {
  std::size_t end = field.size();
  if constexpr (std::endian::native == std::endian::little) {
    while (end >= 8) {
      uint64_t word = 0;
      std::memcpy(&word, field.data() + end - 8, 8);
      const uint64_t kept = keep(word);
      // The highest byte that is not zero is the last byte to keep.
      if (kept != 0) return field.substr(0, end - 8 + static_cast<std::size_t>((63 - std::countl_zero(kept)) / 8) + 1);
      end -= 8;
    }
  }
  while (end > 0 && is_padding(field[end - 1])) --end;
  return field.substr(0, end);
}

constexpr uint64_t kOnes = 0x0101010101010101ull;

}  // namespace

std::string_view Unpadded(std::string_view field) {
  // Blanks (32) and zero bytes are the bytes that have no bit but bit 5.
  return CutPadding(
      field, [](uint64_t word) { return word & (kOnes * 0xDF); }, [](char c) { return c == ' ' || c == '\0'; });
}

std::string_view WithoutTrailingBlanks(std::string_view field) {
  return CutPadding(
      field, [](uint64_t word) { return word ^ (kOnes * 0x20); }, [](char c) { return c == ' '; });
}

}  // namespace tools
