// The in-memory verb index against a plain pass over the same verbs.
#include "editor/verb_index.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <span>
#include <string>
#include <vector>

namespace editor_test {
namespace {

constexpr std::size_t kSize = editor::VerbIndex::kVerbSize;

// Lowest entry up to `count` holding `verb` in `verbs` (entry n at n - 1).
int32_t FirstByPass(const std::vector<std::string>& verbs, const std::string& verb, int32_t count) {
  for (std::size_t i = 0; i < verbs.size() && static_cast<int32_t>(i) < count; ++i)
    if (verbs[i] == verb) return static_cast<int32_t>(i + 1);
  return 0;
}

std::string Field(std::string text) {
  text.resize(kSize, ' ');
  return text;
}

// Random writes over a few verbs (many duplicates, entries renamed back and
// forth, appends past gaps): after each, every verb's first entry, at a
// count below and at the end, and each entry's verb, are what a pass gives.
TEST(VerbIndexTest, AnswersAsAPassAfterRandomWrites) {
  std::mt19937 random(18);
  const std::vector<std::string> pool = {Field("a"), Field("b"), Field("ba"), Field("B"), Field("zz"),
                                         Field(""), std::string(kSize, '\0'), Field("\xff")};
  for (int run = 0; run < 20; ++run) {
    SCOPED_TRACE(run);
    editor::VerbIndex index;
    std::vector<std::string> verbs;
    const int start = static_cast<int>(random() % 12);
    for (int n = 1; n <= start; ++n) {
      verbs.push_back(pool[random() % pool.size()]);
      index.Set(n, verbs.back());
    }
    index.MarkBuilt();
    for (int write = 0; write < 60; ++write) {
      const auto number = static_cast<int32_t>(1 + random() % (verbs.size() + 4));
      const std::string& verb = pool[random() % pool.size()];
      if (static_cast<std::size_t>(number) > verbs.size()) verbs.resize(static_cast<std::size_t>(number), std::string(kSize, '\0'));
      verbs[static_cast<std::size_t>(number - 1)] = verb;
      index.Set(number, verb);
      const auto count = static_cast<int32_t>(verbs.size());
      for (const std::string& v : pool) {
        ASSERT_EQ(index.First(v, count), FirstByPass(verbs, v, count)) << write;
        ASSERT_EQ(index.First(v, count / 2), FirstByPass(verbs, v, count / 2)) << write;
      }
      for (int32_t n = 1; n <= count; ++n) ASSERT_EQ(index.VerbOf(n), verbs[static_cast<std::size_t>(n - 1)]) << n;
      ASSERT_TRUE(index.VerbOf(count + 1).empty());
    }
  }
}

// Records as the list holds them: the verb, then bytes that are no verb.
std::vector<uint8_t> Records(const std::vector<std::string>& verbs, std::size_t record_size) {
  std::vector<uint8_t> bytes(verbs.size() * record_size, 0x5A);
  for (std::size_t i = 0; i < verbs.size(); ++i) std::copy(verbs[i].begin(), verbs[i].end(), bytes.begin() + static_cast<std::ptrdiff_t>(i * record_size));
  return bytes;
}

// Built in one go from blocks of records, as the first lookup builds it,
// from lists in order, in order with entries out of place behind, reversed
// and all alike: every verb's first entry is what a pass gives.
TEST(VerbIndexTest, BuiltFromRecordsAnswersAsAPass) {
  const std::string zeros(kSize, '\0');
  struct Shape {
    const char* name;
    std::vector<std::string> verbs;
  };
  std::vector<std::string> sorted;
  for (int i = 0; i < 40; ++i) {
    // Appended, not added up: GCC 12 at -O3 warns falsely on "v" + text.
    std::string verb = "v";
    verb += std::to_string(100 + i / 2);
    sorted.push_back(Field(verb));  // each twice
  }
  std::vector<std::string> tail = sorted;
  // Behind the ordered part: one that sorts first, one held earlier (the
  // earlier entry stays the first), one between two, the last one again,
  // and one after all.
  for (const char* v : {"a", "v105", "v1025", "v119", "w"}) tail.push_back(Field(v));
  std::vector<std::string> reversed(sorted.rbegin(), sorted.rend());
  // Verbs that differ in their last eight bytes only, bytes above 127,
  // zeros.
  std::vector<std::string> words = {Field("abcdefghijklmnopqrstuvwx"), Field("abcdefghijklmnopqrstuvwy"),
                                    Field("abcdefgh\x80"), Field("abcdefgh\x7f"), Field("\xff"), zeros,
                                    Field("abcdefghijklmnopqrstuvwx")};
  const std::vector<Shape> shapes = {
      {"empty", {}},
      {"one", {Field("go")}},
      {"in order, each twice", sorted},
      {"in order, then out of place", tail},
      {"reversed", reversed},
      {"all alike", std::vector<std::string>(9, Field("same"))},
      {"words", words},
  };
  std::vector<std::string> probes = {Field("a"), Field("v100"), Field("v119"), Field("v1025"), Field("w"),
                                     Field("absent"), Field("same"), zeros};
  for (const Shape& shape : shapes) probes.insert(probes.end(), shape.verbs.begin(), shape.verbs.end());
  for (const Shape& shape : shapes) {
    for (const std::size_t block : {std::size_t{1}, std::size_t{7}, std::size_t{1000}}) {
      SCOPED_TRACE(std::string(shape.name) + ", blocks of " + std::to_string(block));
      constexpr std::size_t kRecord = 96;
      const auto bytes = Records(shape.verbs, kRecord);
      editor::VerbIndex index;
      index.Reserve(static_cast<int32_t>(shape.verbs.size()));
      EXPECT_TRUE(index.VerbOf(1).empty());  // room is no entry
      for (std::size_t at = 0; at < bytes.size(); at += block * kRecord)
        index.Append(std::span(bytes).subspan(at, std::min(block * kRecord, bytes.size() - at)), kRecord);
      index.MarkBuilt();
      const auto count = static_cast<int32_t>(shape.verbs.size());
      for (int32_t n = 1; n <= count; ++n) ASSERT_EQ(index.VerbOf(n), shape.verbs[static_cast<std::size_t>(n - 1)]);
      EXPECT_TRUE(index.VerbOf(count + 1).empty());
      for (const std::string& v : probes) {
        EXPECT_EQ(index.First(v, count), FirstByPass(shape.verbs, v, count)) << v;
        EXPECT_EQ(index.First(v, count / 2), FirstByPass(shape.verbs, v, count / 2)) << v;
      }
    }
  }
}

// Only whole records count; once built, appended entries are found too.
TEST(VerbIndexTest, AppendTakesWholeRecordsAndKeepsABuiltIndexInStep) {
  editor::VerbIndex index;
  auto bytes = Records({Field("b"), Field("a")}, 30);
  bytes.resize(bytes.size() + 29, 'x');  // part of a third record
  index.Append(bytes, 30);
  EXPECT_TRUE(index.VerbOf(3).empty());
  index.MarkBuilt();
  index.Append(Records({Field("a"), Field("0")}, 24), 24);
  EXPECT_EQ(index.First(Field("a"), 4), 2);
  EXPECT_EQ(index.First(Field("0"), 4), 4);
  EXPECT_EQ(index.First(Field("0"), 3), 0);
  index.Append(bytes, 10);  // shorter than a verb: nothing
  EXPECT_TRUE(index.VerbOf(5).empty());
}

TEST(VerbIndexTest, NothingBeforeBuiltOrAfterClear) {
  editor::VerbIndex index;
  index.Set(1, Field("go"));
  EXPECT_EQ(index.First(Field("go"), 1), 0);
  index.MarkBuilt();
  EXPECT_EQ(index.First(Field("go"), 1), 1);
  EXPECT_EQ(index.First(Field("go"), 0), 0);
  index.Clear();
  EXPECT_FALSE(index.built());
  EXPECT_TRUE(index.VerbOf(1).empty());
}

}  // namespace
}  // namespace editor_test
