/*
 * Scans inward from both ends and returns a copy of what lies between.
 */
#include "support/trim_blanks.h"

namespace support {
namespace {
bool IsBlank(char c) { return c == ' ' || c == '\0'; }
}  // namespace

std::string TrimBlanks(std::string_view text) {
  std::size_t first = 0;
  while (first < text.size() && IsBlank(text[first])) ++first;
  // Catches empty text too, for which size() - 1 below would wrap.
  if (first == text.size()) return {};
  std::size_t last = text.size() - 1;
  while (last > first && IsBlank(text[last])) --last;
  return std::string(text.substr(first, last - first + 1));
}

}  // namespace support
