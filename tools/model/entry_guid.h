#pragma once
// The identity an entry is given in exchange formats: a UUID of version 5
// (name-based, SHA-1) from a namespace of verbtool's own over the verb's
// text, so that every export of the same verb gives it the same guid and a
// lexicon program can merge a re-export by it.  A verb that occurs more
// than once has its occurrence (2, 3, ...) in the name from the second on,
// so the guids of a file are unique and the first occurrence keeps the
// guid it had before the others were added.
#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace tools {

// The namespace of every entry guid; changing it changes every guid.
inline constexpr std::string_view kEntryGuidNamespace = "b2fb350e-9976-44d3-920a-4bfee60aa2c7";
// The text form: 36 characters, small hex digits.
inline constexpr std::size_t kGuidSize = 36;
using GuidText = std::array<char, kGuidSize>;

// The guid of occurrence `occurrence` (1 for the first) of `verb`, the
// verb's text as the export writes it (UTF-8, blanks at its ends left
// out).  The name hashed is the verb's bytes, then, from the second
// occurrence on, a byte 0 and the occurrence in decimal: a verb's text
// holds no byte 0, so no two names are the same.
GuidText EntryGuid(std::string_view verb, std::size_t occurrence = 1);

// The guids of a file's entries in order, counting each verb's
// occurrences.  The verbs seen are kept in one open-addressed table over
// one string of their texts: a map of strings cost more than the guids'
// hashing, a cache miss and an allocation or two a verb.
class EntryGuids {
 public:
  GuidText Next(std::string_view verb);

 private:
  struct Slot {
    std::size_t hash = 0;
    std::size_t offset = 0;  // of the verb's text in texts_
    std::size_t length = 0;
    std::size_t count = 0;   // 0: the slot is free
  };
  void Grow();

  std::vector<Slot> slots_;  // a power of two of them, at most half used
  std::size_t used_ = 0;
  std::string texts_;
};

}  // namespace tools
