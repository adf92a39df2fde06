// Notes merged line by line: changes apart from each other merge, the same
// change on both sides counts once, changes that overlap or touch are left
// to the person (nullopt).
#include "tools/model/line_merge.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

TEST(LineMergeTest, MergesChangesApartAndRefusesThoseThatMeet) {
  struct Case {
    const char* name;
    std::string base, ours, theirs;
    std::optional<std::string> merged;
  };
  const std::string base = "ging\ngegangen\nstark\nunregelm\xE1\xE1ig\nsiehe: laufen";
  const Case cases[] = {
      {"first and last line", base, "GING\ngegangen\nstark\nunregelm\xE1\xE1ig\nsiehe: laufen",
       "ging\ngegangen\nstark\nunregelm\xE1\xE1ig\nsiehe: rennen",
       "GING\ngegangen\nstark\nunregelm\xE1\xE1ig\nsiehe: rennen"},
      {"a line added at the top, one cut at the end", base, "Perfekt mit sein\n" + base,
       "ging\ngegangen\nstark\nunregelm\xE1\xE1ig\n",
       "Perfekt mit sein\nging\ngegangen\nstark\nunregelm\xE1\xE1ig\n"},
      {"the same change on both, another on one", base, "ging\nist gegangen\nstark\nunregelm\xE1\xE1ig\nsiehe: laufen",
       "ging\nist gegangen\nstark\nunregelm\xE1\xE1ig\nsiehe: rennen",
       "ging\nist gegangen\nstark\nunregelm\xE1\xE1ig\nsiehe: rennen"},
      {"one line two ways", base, "ging\nist gegangen\nstark\nunregelm\xE1\xE1ig\nsiehe: laufen",
       "ging\nsind gegangen\nstark\nunregelm\xE1\xE1ig\nsiehe: laufen", std::nullopt},
      {"neighbouring lines", base, "ging\nist gegangen\nstark\nunregelm\xE1\xE1ig\nsiehe: laufen",
       "ging\ngegangen\nSTARK\nunregelm\xE1\xE1ig\nsiehe: laufen", std::nullopt},
      {"two insertions at one place", base, "ging\nA\ngegangen\nstark\nunregelm\xE1\xE1ig\nsiehe: laufen",
       "ging\nB\ngegangen\nstark\nunregelm\xE1\xE1ig\nsiehe: laufen", std::nullopt},
      {"a cut line against an edit of it", base, "ging\nstark\nunregelm\xE1\xE1ig\nsiehe: laufen",
       "ging\nGEGANGEN\nstark\nunregelm\xE1\xE1ig\nsiehe: laufen", std::nullopt},
      // A single line changed on both sides is one hunk each.
      {"a one-line note two ways", "strong", "strong verb", "irregular", std::nullopt},
      {"added to an empty note on both", "", "A", "B", std::nullopt},
      // The last line without its line feed differs from the same with one.
      {"a line feed added at the end, the top changed", "a\nb\nc\nd", "a\nb\nc\nd\n", "A\nb\nc\nd", "A\nb\nc\nd\n"},
      {"the whole note cut on one side, a line edited on the other", "a\nb\nc", "", "a\nB\nc", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(tools::MergeLines(c.base, c.ours, c.theirs), c.merged);
    // The same the other way round.
    EXPECT_EQ(tools::MergeLines(c.base, c.theirs, c.ours), c.merged);
  }
}

TEST(LineMergeTest, TextsBeyondTheTableAreNotMerged) {
  // Lines enough that base times side passes the bound.
  std::string base;
  for (int i = 0; i < 2100; ++i) base += std::to_string(i) + "\n";
  const std::string ours = "top\n" + base, theirs = base + "end\n";
  ASSERT_GT((2101u + 1) * (2102u + 1), tools::kLineMergePairs);
  EXPECT_EQ(tools::MergeLines(base, ours, theirs), std::nullopt);
  // Well below it the same change merges.
  const std::string small = "1\n2\n3\n4\n";
  EXPECT_EQ(tools::MergeLines(small, "top\n" + small, small + "end\n"), "top\n" + small + "end\n");
}

}  // namespace
