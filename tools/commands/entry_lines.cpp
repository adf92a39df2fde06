/*
 * Makes the pieces of text that name an entry, quote one of its fields or spell its flags. Each
 * function builds its own string, and no state is kept between calls.
 */
#include "tools/commands/entry_lines.h"

#include <cstdint>

#include "editor/verb_flags.h"
#include "tools/model/escaped_text.h"

namespace tools {

std::string ShownKey(const EntryKey& key, const Cp437Codec& codec) {
  std::string shown = EncodeTsvText(key.verb, codec, TrailingBlanks::kDrop);
  if (key.occurrence > 1) shown += " #" + std::to_string(key.occurrence);
  return shown;
}

std::string QuotedField(std::string_view bytes, bool fixed_field, const Cp437Codec& codec) {
  // Appended, not added up: GCC 12 at -O3 warns falsely on "\"" + text.
  std::string quoted = "\"";
  quoted += EncodeTsvText(bytes, codec, fixed_field ? TrailingBlanks::kDrop : TrailingBlanks::kEscape);
  quoted += '"';
  return quoted;
}

std::string ShownLetters(int16_t flags) {
  std::string letters = editor::FlagLetters(flags);
  // Runs over the bits above the lettered ones. Going through uint16_t makes a negative value
  // plain bits: -32768 has only bit 15 set, which adds "+15".
  for (int bit = editor::kFlagCount; bit < 16; ++bit)
    if (((static_cast<unsigned>(static_cast<uint16_t>(flags)) >> bit) & 1u) != 0) {
      letters += '+';
      letters += std::to_string(bit);
    }
  return letters.empty() ? "-" : letters;
}

}  // namespace tools
