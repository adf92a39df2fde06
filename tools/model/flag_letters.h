#pragma once
// The letters of an entry's set flags (editor::FlagLetters) looked up
// instead of worked out: two tables of seven flags each, made once from the
// editor's own definition, so that a row costs one copy.
#include <array>
#include <cstdint>
#include <string_view>

#include "editor/verb_flags.h"

namespace tools {

class FlagLetterTable {
 public:
  static constexpr std::size_t kMaxSize = editor::kFlagCount;

  FlagLetterTable();
  // FlagLetters(flags) written at `out` (room for kMaxSize bytes); returns the end.
  char* Write(char* out, int16_t flags) const;
  std::size_t Size(int16_t flags) const;

 private:
  static constexpr int kHalf = 7;
  static_assert(2 * kHalf == editor::kFlagCount);
  struct Letters {
    std::array<char, kHalf> text{};
    uint8_t size = 0;
  };
  std::array<Letters, 1 << kHalf> low_{}, high_{};
};

}  // namespace tools
