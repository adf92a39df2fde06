#pragma once
// The key sequences of the terminal's own description, looked up by hash:
// a key's bytes are matched with a few lookups of a cache line or two each,
// where a walk through the table (a hundred sequences or more) would pull
// all of it into the cache for a key pressed after a pause.
#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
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
  std::vector<KeySequence> sequences_;
  // Bytes of each sequence, to its place in sequences_.
  std::unordered_map<std::string, std::size_t> index_;
  // Every proper prefix of some sequence.
  std::unordered_set<std::string> prefixes_;
};

}  // namespace host
