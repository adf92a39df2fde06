/*
 * Builds the letter texts for both seven-bit halves of a flag word up front, so that Write and
 * Size only mask, look up and join or add.
 */
#include "tools/model/flag_letters.h"

#include <algorithm>
#include <string>

namespace tools {

FlagLetterTable::FlagLetterTable() {
  for (std::size_t bits = 0; bits < low_.size(); ++bits) {
    const std::string low = editor::FlagLetters(static_cast<int16_t>(bits));
    // The largest index, 127, shifts to 16256, which still fits int16_t.
    const std::string high = editor::FlagLetters(static_cast<int16_t>(bits << kHalf));
    std::copy(low.begin(), low.end(), low_[bits].text.begin());
    low_[bits].size = static_cast<uint8_t>(low.size());
    std::copy(high.begin(), high.end(), high_[bits].text.begin());
    high_[bits].size = static_cast<uint8_t>(high.size());
  }
}

char* FlagLetterTable::Write(char* out, int16_t flags) const {
  // Unsigned, so a negative value brings in no sign bits; the masks below drop bits 14 and 15.
  const auto bits = static_cast<uint16_t>(flags);
  const Letters& low = low_[bits & 0x7Fu];
  const Letters& high = high_[(bits >> kHalf) & 0x7Fu];
  out = std::copy_n(low.text.begin(), low.size, out);
  return std::copy_n(high.text.begin(), high.size, out);
}

std::size_t FlagLetterTable::Size(int16_t flags) const {
  const auto bits = static_cast<uint16_t>(flags);
  return std::size_t{low_[bits & 0x7Fu].size} + high_[(bits >> kHalf) & 0x7Fu].size;
}

}  // namespace tools
