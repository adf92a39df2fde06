/*
 * Reads a flag condition from left to right into two bit masks, the latest sign choosing the mask
 * for each letter. The first bad character or contradiction ends the reading with an error.
 */
#include "tools/commands/flag_spec.h"

#include "editor/verb_flags.h"
#include "tools/model/quote_input.h"

namespace tools {

std::optional<FlagSpec> ParseFlagSpec(std::string_view text, std::string& error) {
  FlagSpec spec;
  bool set = true;
  bool any_letter = false;
  for (const char c : text) {
    if (c == '+' || c == '-') {
      set = c == '+';
      continue;
    }
    const auto flag = editor::FlagOfLetter(c);
    if (!flag) {
      error = QuoteInput(text) + ": flags are the letters A to N, each after + (set) or - (clear)";
      return std::nullopt;
    }
    const auto bit = static_cast<uint16_t>(1u << *flag);
    // Looks in the opposite mask, so "+A-A" is refused while the repeated "+AA" passes.
    if (((set ? spec.clear : spec.set) & bit) != 0) {
      error = QuoteInput(text) + ": flag " + std::string(1, editor::FlagLetter(*flag)) + " is asked to be both set and clear";
      return std::nullopt;
    }
    (set ? spec.set : spec.clear) |= bit;
    any_letter = true;
  }
  // Signs alone, such as "+-", leave both masks zero, and Matches would then accept every entry.
  if (!any_letter) {
    error = QuoteInput(text) + ": no flag letter (for example +A-C: A set, C clear)";
    return std::nullopt;
  }
  return spec;
}

}  // namespace tools
