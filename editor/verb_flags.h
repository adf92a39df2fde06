#pragma once
// The fourteen flags of an entry, A to N: bit k of the flags field is letter
// A+k.  Their labels on the entry screen are the one source of their names;
// verbtool's exports name and shorten them from here.
#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace editor {

inline constexpr int kFlagCount = 14;
// The bits that stand for flags; bits 14 and 15 are kept but name none.
inline constexpr uint16_t kFlagBits = (1u << kFlagCount) - 1;

// The labels of the fourteen flags, A to N.
inline constexpr std::array<const char*, kFlagCount> kFlagLabels = {
    "(A) Strong verb: ",        "(B) This is infinitive: ", "(C) Also a weak verb: ",
    "(D) Always intransitive: ", "(E) Often intransitive: ", "(F) Always transitive: ",
    "(G) Always stative: ",      "(H) Often stative: ",      "(I) Impersonal: ",
    "(J) Inanimate subject: ",   "(K) Animate subject: ",    "(L) Animate object: ",
    "(M) Inanimate object: ",    "(N) Usually reflexive: ",
};

// Short forms of the labels for a dictionary page, in the way dictionaries
// shorten grammatical labels: "str." for "Strong verb".
inline constexpr std::array<const char*, kFlagCount> kFlagAbbreviations = {
    "str.",        "inf.",    "weak",        "intr.",       "often intr.", "tr.",        "stat.",
    "often stat.", "impers.", "inan. subj.", "anim. subj.", "anim. obj.",  "inan. obj.", "refl.",
};

// Flag `flag` (0 for A) by its letter.
constexpr char FlagLetter(int flag) { return static_cast<char>('A' + flag); }
// The flag a letter stands for, small letters taken as capitals; nullopt
// for any other character.
std::optional<int> FlagOfLetter(char letter);
// Whether flag `flag` is set in `flags`.
bool FlagSet(int16_t flags, int flag);
// The letters of the flags set in `flags`, A to N in order.
std::string FlagLetters(int16_t flags);
// The label without its letter and colon: "Strong verb" for
// "(A) Strong verb: ".
std::string FlagName(int flag);
inline const char* FlagAbbreviation(int flag) { return kFlagAbbreviations[static_cast<std::size_t>(flag)]; }

}  // namespace editor
