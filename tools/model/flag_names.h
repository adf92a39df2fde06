#pragma once
// Names of the fourteen flags for the formats that people read, taken from
// the labels of the entry screen.
#include <array>
#include <cstdint>
#include <string>

namespace tools {

inline constexpr int kFlagCount = 14;

// The label without its letter and colon: "Strong verb" for
// "(A) Strong verb: ".
std::string FlagName(int flag);
// A short form for a dictionary page: "str." for "Strong verb".
const char* FlagAbbreviation(int flag);
// The flag letters set in `flags`, A to N in order.
std::string FlagLetters(int16_t flags);
// Whether flag `flag` (0 for A) is set in `flags`.
bool FlagSet(int16_t flags, int flag);

}  // namespace tools
