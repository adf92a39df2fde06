/*
 * Turns a flag number into a name or a short form, and a flag word into its letters or a yes or no
 * for one flag.
 */
#include "tools/model/flag_names.h"

#include <string_view>

#include "editor/verb_record.h"

namespace tools {
namespace {
// A to N, in the way dictionaries shorten grammatical labels.
constexpr std::array<const char*, kFlagCount> kAbbreviations = {
    "str.",        "inf.",    "weak",        "intr.",       "often intr.", "tr.",        "stat.",
    "often stat.", "impers.", "inan. subj.", "anim. subj.", "anim. obj.",  "inan. obj.", "refl.",
};
}  // namespace

std::string FlagName(int flag) {
  // The index is not range-checked here: `flag` must be 0 to 13.
  std::string_view label = editor::kFlagLabels[static_cast<std::size_t>(flag)];
  // "(A) " before, ": " after.
  const std::size_t open = label.find(") ");
  // A label without ") " keeps its start.
  if (open != std::string_view::npos) label.remove_prefix(open + 2);
  while (!label.empty() && (label.back() == ' ' || label.back() == ':')) label.remove_suffix(1);
  return std::string(label);
}

const char* FlagAbbreviation(int flag) { return kAbbreviations[static_cast<std::size_t>(flag)]; }

std::string FlagLetters(int16_t flags) {
  std::string letters;
  // Bits 14 and 15 are ignored; a value of 5 (bits 0 and 2) gives "AC".
  for (int k = 0; k < 14; ++k)
    if ((static_cast<unsigned>(static_cast<uint16_t>(flags)) >> k) & 1u) letters.push_back(static_cast<char>('A' + k));
  return letters;
}

bool FlagSet(int16_t flags, int flag) { return ((static_cast<unsigned>(static_cast<uint16_t>(flags)) >> flag) & 1u) != 0; }

}  // namespace tools
