/*
 * Stores each sequence once in a vector and finds it through a hash index, while a set of proper
 * prefixes tells a lookup when no longer match is possible.
 */
#include "host/key_table.h"

namespace host {

void KeyTable::Add(const KeySequence& sequence) {
  // A replaced sequence has the same bytes, so its place and its prefixes stay valid.
  const auto [at, added] = index_.try_emplace(sequence.bytes, sequences_.size());
  if (!added) {
    sequences_[at->second] = sequence;
    return;
  }
  sequences_.push_back(sequence);
  for (std::size_t length = 0; length < sequence.bytes.size(); ++length)
    prefixes_.insert(sequence.bytes.substr(0, length));
}

const KeySequence* KeyTable::LongestPrefixOf(std::string_view bytes) const {
  // Longer and longer starts of `bytes`, as long as some sequence goes on
  // beyond them.
  const KeySequence* longest = nullptr;
  std::string start;
  for (std::size_t length = 1; length <= bytes.size(); ++length) {
    start.assign(bytes.substr(0, length));
    // A longer match overwrites a shorter one.
    if (const auto found = index_.find(start); found != index_.end()) longest = &sequences_[found->second];
    if (!prefixes_.contains(start)) break;
  }
  return longest;
}

bool KeyTable::ExtendsBeyond(std::string_view bytes) const { return prefixes_.contains(std::string(bytes)); }

}  // namespace host
