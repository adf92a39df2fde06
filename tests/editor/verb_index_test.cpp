// The in-memory verb index against a plain pass over the same verbs.
#include "editor/verb_index.h"

#include <gtest/gtest.h>

#include <random>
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
