#include "host/key_table.h"

#include <algorithm>

namespace host {
namespace {

bool BytesBefore(const KeySequence& sequence, std::string_view bytes) { return sequence.bytes < bytes; }
bool BytesAfter(std::string_view bytes, const KeySequence& sequence) { return bytes < sequence.bytes; }

}  // namespace

void KeyTable::Add(const KeySequence& sequence) {
  const auto at = std::lower_bound(sorted_.begin(), sorted_.end(), std::string_view(sequence.bytes), BytesBefore);
  if (at != sorted_.end() && at->bytes == sequence.bytes) *at = sequence;
  else sorted_.insert(at, sequence);
}

const KeySequence* KeyTable::LongestPrefixOf(std::string_view bytes) const {
  // Every sequence that `probe` begins with sorts at or before it, and of
  // two such the longer sorts later: so the last sequence not after `probe`
  // is the answer if it is a prefix at all.  If it is not, no prefix is
  // longer than what it has in common with `probe`.
  std::string_view probe = bytes;
  while (!probe.empty()) {
    const auto after = std::upper_bound(sorted_.begin(), sorted_.end(), probe, BytesAfter);
    if (after == sorted_.begin()) return nullptr;
    const KeySequence& candidate = *(after - 1);
    const std::string_view candidate_bytes = candidate.bytes;
    if (probe.starts_with(candidate_bytes)) return &candidate;
    std::size_t common = 0;
    while (common < candidate_bytes.size() && common < probe.size() && candidate_bytes[common] == probe[common])
      ++common;
    probe = probe.substr(0, common);
  }
  return nullptr;
}

bool KeyTable::ExtendsBeyond(std::string_view bytes) const {
  // The sequences that begin with `bytes` sort together from `bytes` on.
  auto at = std::lower_bound(sorted_.begin(), sorted_.end(), bytes, BytesBefore);
  if (at != sorted_.end() && at->bytes == bytes) ++at;
  return at != sorted_.end() && std::string_view(at->bytes).starts_with(bytes);
}

}  // namespace host
