// The reversal index: the words of the definitions in small letters, each
// pointing to its verbs in the order given, the small words of English left
// out, ordered by the definitions' language; and the section on the page.
#include "tools/model/reversal_index.h"

#include <gtest/gtest.h>
#include <libxml/HTMLparser.h>

#include <string>
#include <vector>

#include "tests/tools/format_fixture.h"
#include "tests/tools/tool_fixture.h"
#include "tests/tools/xml_query.h"

namespace {

using tools_test::Entry;

// Gives one line for each index word, such as "smile: grinsen lächeln", with the verbs in the
// order the index holds them. Words and verbs go from code page 437 to UTF-8, so a failed
// comparison prints readable text.
std::vector<std::string> Rendered(const std::vector<tools::IndexWord>& index) {
  const tools::Cp437Codec codec;
  std::vector<std::string> out;
  for (const auto& word : index) {
    std::string line = codec.ToUtf8(word.word) + ":";
    // Appended, not added up: GCC 12 at -O3 warns falsely on " " + text.
    for (const auto& verb : word.verbs) {
      line += ' ';
      line += codec.ToUtf8(verb);
    }
    out.push_back(line);
  }
  return out;
}

TEST(ReversalIndexTest, WordsPointToTheirVerbsInTheLanguagesOrder) {
  const tools::Cp437Codec codec;
  struct Case {
    const char* meta_lang;
    std::vector<editor::VerbRecord> entries;
    std::vector<std::string> expected;
  };
  // In the English case "smile" stands twice in the second definition, yet its verb is listed
  // once, and "Smile" joins it in small letters. The entries with ~ or a blank verb add no words.
  // In the German case "ärger" comes between "abend" and "bahn", where byte order would put \x84
  // after z, and "und" lists "to yawn" before "to go" as the entries do. The literal l\x84 ends
  // before cheln because the c would be read as another hex digit.
  const Case cases[] = {
      {"en",
       {Entry("grinsen", 0, 0, 0, "to grin; to Smile broadly"), Entry("l\x84" "cheln", 0, 0, 0, "to smile, a smile"),
        Entry("~weg", 0, 0, 0, "deleted words"), Entry("", 0, 0, 0, "blank verb words"),
        Entry("sich \x84rgern", 0, 0, 0, "to be annoyed at something, one's anger"), Entry("x", 0, 0, 0, "")},
       {"anger: sich \x84rgern", "annoyed: sich \x84rgern", "broadly: grinsen", "grin: grinsen",
        "smile: grinsen l\x84" "cheln"}},
      // No list of small words but for English; words in German order.
      {"de",
       {Entry("to yawn", 0, 0, 0, "g\x84hnen und \x8Erger, die Bahn"), Entry("to go", 0, 0, 0, "gehen und Abend")},
       {"abend: to go", "\x84rger: to yawn", "bahn: to yawn", "die: to yawn", "g\x84hnen: to yawn", "gehen: to go",
        "und: to yawn to go"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.meta_lang);
    std::string error;
    const auto collation = tools::Collation::Create(c.meta_lang, error);
    ASSERT_TRUE(collation) << error;
    const tools::EntryList list = tools::EntryList::FromRecords(c.entries);
    std::vector<std::string> expected;
    // The table is in code page 437, but Rendered returns UTF-8.
    for (const auto& line : c.expected) expected.push_back(codec.ToUtf8(line));
    EXPECT_EQ(Rendered(tools::BuildReversalIndex(list.records(), codec, *collation, tools::StopWords(c.meta_lang))),
              expected);
  }
}

TEST(ReversalIndexTest, ThePageEndsWithTheIndexSectionOnlyWhenAsked) {
  // The <b> is text of the definition: put on the page unescaped, it would be parsed as an element
  // and fail the last check.
  const tools::DataImage image = tools_test::Image(
      {Entry("grinsen", 0, 0, 0, "to grin <b>"), Entry("g\x84hnen", 0, 0, 0, "to yawn")}, "");
  tools::ExportSettings settings("de-AT", "en-GB");
  // Left without its closing quote, the pattern also catches index-word and index-verbs.
  EXPECT_EQ(tools_test::Exported("html", image, settings).find("class=\"index"), std::string::npos);
  settings.index = true;
  const std::string page = tools_test::Exported("html", image, settings);
  const tools_test::Doc doc(htmlReadMemory(page.data(), static_cast<int>(page.size()), "page.html", "UTF-8",
                                           HTML_PARSE_NONET | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING));
  ASSERT_TRUE(doc);
  EXPECT_EQ(tools_test::Select(doc.get(), "//section[@class='index']/p/span[@class='index-word']"),
            (std::vector<std::string>{"grin", "yawn"}));
  EXPECT_EQ(tools_test::Select(doc.get(), "//section[@class='index']/p/span[@class='index-verbs']"),
            (std::vector<std::string>{"grinsen", "g\u00E4hnen"}));
  // Index words carry the definitions' language and verbs their own, so a wrong swap of the two
  // settings shows here.
  EXPECT_EQ(tools_test::Select(doc.get(), "//span[@class='index-word']/@lang"), (std::vector<std::string>(2, "en-GB")));
  EXPECT_EQ(tools_test::Select(doc.get(), "//span[@class='index-verbs']/@lang"), (std::vector<std::string>(2, "de-AT")));
  EXPECT_TRUE(tools_test::Select(doc.get(), "//b").empty());
}

}  // namespace
