/*
 * Maps flag bits to letters and label names, and a typed letter back to its bit number, with
 * kFlagCount and kFlagLabels setting the range.
 */
#include "editor/verb_flags.h"

#include <string_view>

namespace editor {

std::optional<int> FlagOfLetter(char letter) {
  const char capital = (letter >= 'a' && letter <= 'z') ? static_cast<char>(letter - 32) : letter;
  // "n" becomes "N" and gives 13, while "O" lies past the last flag and gives nullopt.
  if (capital < FlagLetter(0) || capital > FlagLetter(kFlagCount - 1)) return std::nullopt;
  return capital - FlagLetter(0);
}

bool FlagSet(int16_t flags, int flag) {
  return ((static_cast<unsigned>(static_cast<uint16_t>(flags)) >> flag) & 1u) != 0;
}

std::string FlagLetters(int16_t flags) {
  std::string letters;
  for (int flag = 0; flag < kFlagCount; ++flag)
    if (FlagSet(flags, flag)) letters.push_back(FlagLetter(flag));
  return letters;
}

std::string FlagName(int flag) {
  // The index is not checked here, so callers must pass 0 to 13.
  std::string_view label = kFlagLabels[static_cast<std::size_t>(flag)];
  // "(A) " before, ": " after.
  const std::size_t open = label.find(") ");
  if (open != std::string_view::npos) label.remove_prefix(open + 2);
  while (!label.empty() && (label.back() == ' ' || label.back() == ':')) label.remove_suffix(1);
  return std::string(label);
}

}  // namespace editor
