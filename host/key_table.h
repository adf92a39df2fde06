#pragma once
// The key sequences of the terminal's own description, kept sorted so that
// a key's bytes are matched with a few binary searches instead of a walk
// through every sequence (a table of a hundred or more, which a key pressed
// after a pause would otherwise pull into the cache entry by entry).
#include <string>
#include <string_view>
#include <vector>

#include "host/pc_key_codes.h"

namespace host {

struct KeySequence {
  std::string bytes;
  NamedKey key;
  Modifiers modifiers;
};

class KeyTable {
 public:
  // A sequence with the same bytes as one already in is replaced.
  void Add(const KeySequence& sequence);
  // The longest sequence that `bytes` begin with; nullptr when none.
  const KeySequence* LongestPrefixOf(std::string_view bytes) const;
  // Whether some sequence is longer than `bytes` and begins with them.
  bool ExtendsBeyond(std::string_view bytes) const;

 private:
  std::vector<KeySequence> sorted_;  // by bytes
};

}  // namespace host
