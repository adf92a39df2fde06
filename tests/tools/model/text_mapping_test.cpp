// Text code page 437 lacks, mapped to the nearest it has, and only with the
// option that asks for it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/tools/tool_fixture.h"
#include "tools/model/text_mapping.h"

namespace {

TEST(TextMappingTest, EachCharacterTheCodePageLacksBecomesTheNearestItHas) {
  struct Case {
    std::string in, out;
    std::size_t mapped;
  };
  const std::vector<Case> cases = {
      {"geht\u2019s", "geht's", 1},
      {"\u201Eging\u201C \u201Dx\u201D", "\"ging\" \"x\"", 4},
      {"Pr\u00E4t\u2026", "Pr\u00E4t...", 1},
      {"a\u2013b\u2014c", "a-b-c", 2},
      {"\u0141\u00F3d\u017A", "L\u00F3dz", 2},         // by transliteration; ó is in the code page
      {"\u00DF \u00E4 \u0393 \u00BD", "\u00DF \u00E4 \u0393 \u00BD", 0},  // all in the code page
      {"\u20AC", "\u20AC", 0},                           // nothing near enough: left for the error
      {"bad \xFF byte", "bad \xFF byte", 0},
  };
  const tools::Cp437Codec codec;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.in);
    tools::TextMapping mapping(codec);
    EXPECT_EQ(mapping.Map(c.in), c.out);
    EXPECT_EQ(mapping.mapped(), c.mapped);
  }
}

TEST(TextMappingTest, ImportMapsOnlyWhenAskedAndSaysHowMuch) {
  testing_support::TempFolder folder;
  folder.Write("in.csv", "verb,note\r\ngehen,\xE2\x80\x9Eging\xE2\x80\x9C \xE2\x80\xA6\r\n");
  const auto refused = tools_test::RunTool({"-C", folder.File("d"), "import", folder.File("in.csv")});
  EXPECT_EQ(refused.status, 1);
  EXPECT_NE(refused.err.find("in.csv:2: note: character U+201E is not in code page 437"), std::string::npos)
      << refused.err;
  const auto mapped = tools_test::RunTool({"-C", folder.File("d"), "import", "--map-text", folder.File("in.csv")});
  ASSERT_EQ(mapped.status, 0) << mapped.err;
  EXPECT_NE(mapped.err.find(": 1 entry written, 0 warnings, 3 characters mapped to code page 437\n"), std::string::npos)
      << mapped.err;
  EXPECT_EQ(folder.Read("d/Verbnote.vrb"), "\"ging\" ...");
  folder.Write("dump.tsv", "#entry\tverb\n1\tgehen\t\t\t\t\t\t\n");
  EXPECT_EQ(tools_test::RunTool({"-C", folder.File("e"), "import", "--map-text", folder.File("dump.tsv")}).status, 2);
}

}  // namespace
