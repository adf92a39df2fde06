// The sorted key table against a plain walk through every sequence, on
// tables and inputs made of a few bytes so that prefixes, shared starts
// and near misses are everywhere.
#include "host/key_table.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace host {
namespace {

// The reference for LongestPrefixOf. Two prefixes of equal length would be the same bytes, which
// the list does not hold twice, so there is one longest at most.
const KeySequence* LongestByWalk(const std::vector<KeySequence>& all, std::string_view bytes) {
  const KeySequence* best = nullptr;
  for (const KeySequence& s : all)
    if (bytes.starts_with(s.bytes) && (best == nullptr || s.bytes.size() > best->bytes.size())) best = &s;
  return best;
}

// The reference for ExtendsBeyond. A sequence equal to the bytes does not count, as it leaves
// nothing to wait for.
bool ExtendsByWalk(const std::vector<KeySequence>& all, std::string_view bytes) {
  for (const KeySequence& s : all)
    if (s.bytes.size() > bytes.size() && std::string_view(s.bytes).starts_with(bytes)) return true;
  return false;
}

// Gives one byte, always ESC, and up to `most` more from an alphabet of eight, so unrelated calls
// often share a start.
std::string RandomBytes(std::mt19937& random, std::size_t most) {
  static constexpr char kAlphabet[] = {'\x1b', '[', 'O', '1', ';', '5', 'A', '~'};
  std::string bytes(1, '\x1b');
  const std::size_t length = std::uniform_int_distribution<std::size_t>(0, most)(random);
  for (std::size_t i = 0; i < length; ++i)
    bytes.push_back(kAlphabet[std::uniform_int_distribution<std::size_t>(0, sizeof kAlphabet - 1)(random)]);
  return bytes;
}

TEST(KeyTableTest, FindsWhatAWalkThroughEverySequenceFinds) {
  // A fixed seed makes the same tables in each run, so a failing trial can be repeated.
  std::mt19937 random(7);
  for (int trial = 0; trial < 300; ++trial) {
    KeyTable table;
    std::vector<KeySequence> all;  // the last one added with given bytes wins
    const int count = std::uniform_int_distribution<int>(0, 40)(random);
    for (int i = 0; i < count; ++i) {
      // Keys change from one sequence to the next, so keeping the old key after a replacement can
      // be noticed.
      const KeySequence sequence{RandomBytes(random, 4), static_cast<NamedKey>(i % 5), Modifiers{}};
      table.Add(sequence);
      bool replaced = false;
      for (KeySequence& existing : all) {
        if (existing.bytes == sequence.bytes) {
          existing = sequence;
          replaced = true;
        }
      }
      if (!replaced) all.push_back(sequence);
    }
    for (int probe = 0; probe < 50; ++probe) {
      // Probes reach seven bytes and sequences five, so a match with input left over also occurs.
      const std::string bytes = RandomBytes(random, 6);
      SCOPED_TRACE("trial " + std::to_string(trial) + " probe " + std::to_string(probe));
      const KeySequence* expected = LongestByWalk(all, bytes);
      const KeySequence* found = table.LongestPrefixOf(bytes);
      // Stops the test if one side is null, because the lines below dereference both.
      ASSERT_EQ(found == nullptr, expected == nullptr);
      if (found != nullptr) {
        EXPECT_EQ(found->bytes, expected->bytes);
        EXPECT_EQ(found->key, expected->key);
      }
      EXPECT_EQ(table.ExtendsBeyond(bytes), ExtendsByWalk(all, bytes));
    }
  }
}

}  // namespace
}  // namespace host
