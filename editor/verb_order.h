#pragma once
// The order that the exit pass leaves the verb list in: the entries sorted
// by their verb field with the record sort (bytes compared unsigned, a to z
// taken as A to Z), those marked deleted moved behind all others and cut
// off, and a blank last entry left out of it all.  The editor's pass and
// verbtool (compact, check, the reading exports) share it.
#include <cstdint>
#include <span>
#include <string_view>

namespace editor {

// Negative, zero or positive as verb field `a` sorts before, with or after
// `b` (a field that begins the other sorts first).
int CompareVerbs(std::string_view a, std::string_view b);

// Whether a verb field is blank (only blanks and zero bytes): a blank last
// entry takes no part in the pass.
bool IsBlankVerb(std::string_view verb);

// Sorts the first `count` records of `records` (VerbRecord::kSize bytes
// each) by verb, then moves the ones marked deleted behind all others, each
// group keeping its sorted order.  Returns how many are marked: the pass
// cuts them off the end.  The bytes behind the `count` records stay.
int32_t SortForExitPass(std::span<uint8_t> records, int16_t count);

}  // namespace editor
