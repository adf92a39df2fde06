// The HTML page: the dictionary in the exit pass's order, every byte of the
// data escaped, nothing fetched from outside, a print style sheet.
#include "tools/formats/html_format.h"

#include <gtest/gtest.h>
#include <libxml/HTMLparser.h>
#include <libxml/tree.h>
#include <libxml/xpath.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "console/headless_host.h"
#include "console/pc.h"
#include "editor/data_files.h"
#include "editor/exit_pass.h"
#include "support/trim_blanks.h"
#include "tests/tools/format_fixture.h"
#include "tests/tools/tool_fixture.h"
#include "tests/tools/xml_query.h"
#include "tools/model/dictionary_order.h"
#include "tools/model/reader_text.h"

namespace {

using testing_support::TempFolder;
using tools_test::Doc;
using tools_test::Entry;
using tools_test::Select;
using tools_test::Image;

Doc ParseHtml(const std::string& page) {
  return Doc(htmlReadMemory(page.data(), static_cast<int>(page.size()), "page.html", "UTF-8",
                            HTML_PARSE_NONET | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING));
}

std::vector<std::string> Headwords(const std::string& page) {
  const Doc doc = ParseHtml(page);
  return Select(doc.get(), "//article[@class='entry']/h2[@class='headword']");
}

TEST(HtmlFormatTest, ShowsEachEntryWithItsFlagsDefinitionAndNote) {
  const tools::DataImage image = Image(
      {
          Entry("gehen", 1 | 1024, 1, 22, "to go "),
          Entry("~weg", 1, 0, 0, "deleted"),
          Entry("sein", 0, 0, 0, ""),
          Entry("", 0, 0, 0, ""),  // a blank entry is no headword and not counted
          Entry("<script>x()</script>", 8192, 23, 32, "a & b < c > d \"e\" 'f'"),
      },
      "Perfekt: ist gegangen.<img src=x onerror=alert(1)>  \x01\x84");
  const std::string page = tools_test::Exported("html", image, {"de-AT", "en-GB"});
  const Doc doc = ParseHtml(page);
  ASSERT_TRUE(doc);
  EXPECT_EQ(Select(doc.get(), "//article/h2"),
            (std::vector<std::string>{"<script>x()</script>", "gehen", "sein"}));
  EXPECT_EQ(Select(doc.get(), "//article/h2/@lang"), (std::vector<std::string>{"de-AT", "de-AT", "de-AT"}));
  EXPECT_EQ(Select(doc.get(), "/html/@lang"), (std::vector<std::string>{"en"}));
  EXPECT_EQ(Select(doc.get(), "//article/p/@lang"), (std::vector<std::string>(4, "en-GB")));
  EXPECT_EQ(Select(doc.get(), "//article[2]/span[@class='flags']/abbr"), (std::vector<std::string>{"str.", "anim. subj."}));
  EXPECT_EQ(Select(doc.get(), "//article[2]/span[@class='flags']/abbr/@title"),
            (std::vector<std::string>{"Strong verb", "Animate subject"}));
  EXPECT_EQ(Select(doc.get(), "//article[1]/span/abbr/@title"), (std::vector<std::string>{"Usually reflexive"}));
  EXPECT_TRUE(Select(doc.get(), "//article[3]/span").empty());
  EXPECT_EQ(Select(doc.get(), "//article/p[@class='definition']"),
            (std::vector<std::string>{"a & b < c > d \"e\" 'f'", "to go"}));
  EXPECT_EQ(Select(doc.get(), "//article/p[@class='note']"),
            (std::vector<std::string>{"<img src=x onerror=alert(1)>  \u263A\u00E4", "Perfekt: ist gegangen."}));
  EXPECT_EQ(Select(doc.get(), "//p[@class='count']"), (std::vector<std::string>{"3 entries"}));
  // The data made no elements of its own.
  EXPECT_TRUE(Select(doc.get(), "//script | //img").empty());
  // The key lists the flags the entries shown have (not the deleted
  // entry's inf.), with their full names, in the order of the letters.
  EXPECT_EQ(Select(doc.get(), "//dl[@class='key']/div/dt"), (std::vector<std::string>{"str.", "anim. subj.", "refl."}));
  EXPECT_EQ(Select(doc.get(), "//dl[@class='key']/div/dd"),
            (std::vector<std::string>{"Strong verb", "Animate subject", "Usually reflexive"}));
  // No date for data that has no files.
  EXPECT_TRUE(Select(doc.get(), "//time").empty());
}

// The options of the printed page: title, fields, date, letter headings.
TEST(HtmlFormatTest, TitleFieldsDateAndLetterHeadings) {
  const tools::DataImage image = Image(
      {Entry("grinsen", 1, 0, 4, "to grin"), Entry("\x8Erger", 2, 0, 0, "anger"), Entry("abend", 0, 0, 0, "evening"),
       Entry("g\x84hnen", 0, 0, 0, "to yawn"), Entry("\xA4u", 0, 0, 0, "gnu"), Entry("nuez", 0, 0, 0, "nut"),
       Entry("~olen", 4, 0, 0, "deleted")},
      "Note");
  struct Case {
    const char* collate;
    std::vector<std::string> letters;
  };
  const Case cases[] = {
      {"de", {"A", "G", "N"}},
      {"de-u-co-phonebk", {"A", "G", "N"}},
      {"es", {"A", "G", "N", "Ñ"}},
      {"", {}},  // the editor's order has no headings
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.collate);
    tools::ExportSettings settings;
    settings.collate = c.collate;
    const Doc doc = ParseHtml(tools_test::Exported("html", image, settings));
    ASSERT_TRUE(doc);
    EXPECT_EQ(Select(doc.get(), "//h2[@class='letter']"), c.letters);
  }
  tools::ExportSettings settings;
  settings.collate = "de";
  settings.title = "Deutsche <Verben>";
  settings.show_flags = false;
  settings.show_note = false;
  settings.data_date = "2026-12-26";
  const std::string page = tools_test::Exported("html", image, settings);
  const Doc doc = ParseHtml(page);
  ASSERT_TRUE(doc);
  EXPECT_EQ(Select(doc.get(), "//title | //h1"), (std::vector<std::string>{"Deutsche <Verben>", "Deutsche <Verben>"}));
  EXPECT_EQ(Select(doc.get(), "//p[@class='count']"), (std::vector<std::string>{"6 entries, data of 2026-12-26"}));
  EXPECT_EQ(Select(doc.get(), "//p[@class='count']/time/@datetime"), (std::vector<std::string>{"2026-12-26"}));
  // A heading stands before the first entry of its letter.
  EXPECT_EQ(Select(doc.get(), "//h2[@class='letter']/following-sibling::article[1]/h2"),
            (std::vector<std::string>{"abend", "gähnen", "ñu"}));
  EXPECT_EQ(Headwords(page), (std::vector<std::string>{"abend", "Ärger", "gähnen", "grinsen", "ñu", "nuez"}));
  // Without flags there is no key either; without notes no note.
  EXPECT_TRUE(Select(doc.get(), "//dl | //abbr | //p[@class='note']").empty());
  EXPECT_EQ(Select(doc.get(), "//p[@class='definition']").size(), 6u);
}

// Self-contained: no element points at another file or address, and the
// page says how to print: A4, two columns, entries kept whole.
TEST(HtmlFormatTest, NeedsNoOtherFileAndCarriesItsPrintStyle) {
  const std::string page = tools_test::Exported("html", tools_test::AwkwardImage());
  const Doc doc = ParseHtml(page);
  ASSERT_TRUE(doc);
  EXPECT_TRUE(Select(doc.get(), "//@src | //@href | //link | //script | //iframe | //object | //img").empty());
  const auto style = Select(doc.get(), "/html/head/style");
  ASSERT_EQ(style.size(), 1u);
  EXPECT_NE(style[0].find("@page { size: A4;"), std::string::npos);
  const std::size_t print = style[0].find("@media print");
  ASSERT_NE(print, std::string::npos);
  EXPECT_NE(style[0].find("column-count: 2", print), std::string::npos);
  EXPECT_NE(style[0].find(".entry { margin: 0 0 .7em; break-inside: avoid;"), std::string::npos);
  EXPECT_EQ(style[0].find("url("), std::string::npos);
  EXPECT_EQ(style[0].find("@import"), std::string::npos);
  EXPECT_EQ(Select(doc.get(), "/html/head/meta/@charset"), (std::vector<std::string>{"utf-8"}));
  // UTF-8 text with no control character but the line ends.
  for (std::size_t pos = 0; pos < page.size();) {
    const auto c = tools::NextCodePoint(page, pos);
    ASSERT_TRUE(c.has_value()) << "not UTF-8 at byte " << pos;
    ASSERT_TRUE((*c >= 0x20 && *c != 0x7F) || *c == U'\n') << static_cast<uint32_t>(*c);
  }
}

TEST(HtmlFormatTest, EveryAwkwardTextComesBackAsText) {
  const tools::Cp437Codec codec;
  const tools::DataImage image = tools_test::AwkwardImage();
  const Doc doc = ParseHtml(tools_test::Exported("html", image));
  ASSERT_TRUE(doc);
  const auto definitions = Select(doc.get(), "//article/p[@class='definition']");
  for (const auto& record : image.entries) {
    if (!tools::IsReadersEntry(record)) continue;
    const std::string expected = tools::ReaderText(record.Definition, codec);
    if (expected.empty()) continue;
    EXPECT_NE(std::find(definitions.begin(), definitions.end(), expected), definitions.end()) << expected;
  }
}

// The order of the page is the order the editor's own exit pass leaves
// the list in.
TEST(HtmlFormatTest, OrderIsTheEditorsExitPass) {
  const std::vector<std::vector<editor::VerbRecord>> lists = {
      {Entry("cat"), Entry("Bear"), Entry("apple"), Entry(" blank first"), Entry("~gone"), Entry("zebra"),
       Entry("\x84rger"), Entry("Cat"), Entry("cat"), Entry("ab_c"), Entry("abc"), Entry("ab[c")},
      {Entry("b", 1), Entry("a", 2), Entry("b", 3), Entry("a", 4), Entry("b", 5), Entry("a", 6), Entry("", 7)},
      {Entry("z"), Entry("~x"), Entry("y"), Entry("", 0, 0, 0, "blank last entry")},
      {Entry("z"), Entry("y"), Entry("", 0, 0, 0, "blank last, nothing deleted")},
      {},
  };
  for (std::size_t n = 0; n < lists.size(); ++n) {
    SCOPED_TRACE("list " + std::to_string(n));
    const auto& entries = lists[n];
    TempFolder folder;
    tools_test::WriteFiles(folder, Image(entries, "notes"));
    console::HeadlessHost host;
    console::Pc pc(host, folder.path());
    editor::DataFiles files(pc.files());
    files.OpenVerbList();
    files.OpenNotes();
    editor::VerbRecord current;
    editor::ExitPass(pc, files).SortAndCompact(current);
    const tools::DataImage passed = tools::DataImage::FromFiles(folder.Read(editor::kVerbListFile), "");

    std::vector<editor::VerbRecord> expected = passed.entries;
    const auto order = tools::ExitPassOrder(tools::EntryList::FromRecords(entries)).Records();
    // The pass also cuts a blank last entry when it cuts deleted ones.
    std::vector<editor::VerbRecord> compared = order;
    if (compared.size() == expected.size() + 1 && support::TrimBlanks(compared.back().Verb).empty()) compared.pop_back();
    EXPECT_TRUE(compared == expected);

    std::vector<std::string> verbs;
    for (const auto& record : expected)
      if (tools::IsReadersEntry(record)) verbs.push_back(tools::ReaderText(record.Verb, tools::Cp437Codec()));
    EXPECT_EQ(Headwords(tools_test::Exported("html", Image(entries, ""))), verbs);
  }
}

// A list longer than the editor's pass takes, and longer than its sort's
// count, still comes out sorted.
TEST(HtmlFormatTest, OrdersListsOfAnyLength) {
  for (const std::size_t count : {std::size_t{5000}, std::size_t{40000}}) {
    std::vector<editor::VerbRecord> entries;
    for (std::size_t i = 0; i < count; ++i) {
      const std::size_t key = (i * 7919) % count;
      std::string verb(1, key % 3 == 0 ? 'v' : 'V');
      verb += std::to_string(100000 + key);
      entries.push_back(Entry(verb));
    }
    entries.push_back(Entry("~deleted"));
    const auto order = tools::ExitPassOrder(tools::EntryList::FromRecords(entries)).Records();
    ASSERT_EQ(order.size(), count);
    for (std::size_t i = 0; i < count; ++i)
      ASSERT_EQ(order[i].Verb.substr(1, 6), std::to_string(100000 + i)) << i;
  }
}

// --paged adds the page's own layout script and its sheet style, and
// nothing else: the entries are the same elements either way.
TEST(HtmlFormatTest, PagedAddsOnlyItsScriptAndStyle) {
  const tools::DataImage image = tools_test::AwkwardImage();
  tools::ExportSettings settings;
  settings.paged = true;
  const Doc plain = ParseHtml(tools_test::Exported("html", image));
  const Doc paged = ParseHtml(tools_test::Exported("html", image, settings));
  ASSERT_TRUE(plain && paged);
  EXPECT_TRUE(Select(plain.get(), "//script").empty());
  const auto scripts = Select(paged.get(), "//script");
  ASSERT_EQ(scripts.size(), 1u);
  EXPECT_NE(scripts[0].find("guide"), std::string::npos);
  EXPECT_TRUE(Select(paged.get(), "//script/@src").empty());
  EXPECT_EQ(Select(paged.get(), "//article"), Select(plain.get(), "//article"));
  EXPECT_NE(Select(paged.get(), "//style")[0].find(".sheet {"), std::string::npos);
}

}  // namespace
