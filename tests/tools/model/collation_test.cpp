// The alphabetical orders of languages through ICU: German in both of its
// DIN 5007 forms, French, Spanish; the tags refused; find, the HTML page and
// the entries layout in that order with --collate and in the file's order
// without it.
#include "tools/model/collation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "common/temp_folder.h"
#include "tests/tools/format_fixture.h"
#include "tests/tools/tool_fixture.h"
#include "tools/formats/xlsx_format.h"
#include "tools/model/cp437_codec.h"
#include "tools/model/reader_text.h"

namespace {

// The fixture's folder, entries and runs of the tool.
using namespace tools_test;

// Code page 437 spellings of the letters used below.
std::string Cp437(const std::string& utf8) {
  // A word with a character outside the code page fails the test here but doesn't stop it: this
  // function returns a value, so it can't use ASSERT, and the word goes on as an empty string.
  std::string error;
  const auto bytes = tools::Cp437Codec().FromUtf8(utf8, error);
  EXPECT_TRUE(bytes) << error;
  return bytes.value_or("");
}

// Wraps each word in a record that differs from the others only in its verb, lets Order arrange
// the list, and turns the verbs back into UTF-8. The result can then be compared directly with the
// literals of the test, while the collation itself works on code page 437 bytes and needs the
// codec for them.
std::vector<std::string> Sorted(const tools::Collation& collation, std::vector<std::string> words) {
  const tools::Cp437Codec codec;
  std::vector<editor::VerbRecord> records;
  for (const auto& word : words) records.push_back(Entry(Cp437(word), 0, 0, 0, ""));
  const tools::EntryList ordered = collation.Order(tools::EntryList::FromRecords(records), codec);
  std::vector<std::string> out;
  for (const auto record : ordered.records()) out.push_back(codec.ToUtf8(tools::ReaderBytes(record.Verb())));
  return out;
}

// Each expected list is fed in twice, reversed and rotated, so an Order that returned its input
// unchanged, or merely turned it round, would fail.
TEST(CollationTest, OrdersAsTheLanguageDoes) {
  struct Case {
    const char* tag;
    std::vector<std::string> expected;  // given reversed, expected in this order
  };
  // The same words under two tags show that the tag decides. In the phone book Bär counts as Baer
  // and comes before Bahn, since e is before h; under plain de it counts as Bar and follows Bahn,
  // since r is after h. Likewise ñandú leads the Spanish n words when ñ is only a marked n, but
  // follows nuez when it is a letter.
  const Case cases[] = {
      // DIN 5007-1: an umlaut is its vowel, ß is ss; capitals among the small letters.
      {"de", {"ärgern", "dämpfen", "dünsten", "gähnen", "grinsen", "Maß", "Masse", "Muffel", "Müller", "ölen",
              "Ostern", "Übel", "umarmen", "zählen"}},
      // DIN 5007-2 (the phone book): ä is ae, ö oe, ü ue.
      {"de-u-co-phonebk", {"Bär", "Bahn", "Müller", "Muffel", "ölen", "Ofen"}},
      {"de", {"Bahn", "Bär", "Muffel", "Müller", "Ofen", "ölen"}},
      // French: accents weigh after the letters, read from the start.
      {"fr", {"cote", "coté", "côte", "côté", "élever", "encore"}},
      // Spanish: ñ is a letter of its own after n; elsewhere n with a mark.
      {"es", {"nube", "nuez", "ñandú", "ñu", "oro"}},
      {"de", {"ñandú", "ñu", "nube", "nuez", "oro"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tag);
    std::string error;
    const auto collation = tools::Collation::Create(c.tag, error);
    // Must be an ASSERT: the collation is dereferenced below, which an empty result does not
    // allow.
    ASSERT_TRUE(collation) << error;
    std::vector<std::string> reversed(c.expected.rbegin(), c.expected.rend());
    EXPECT_EQ(Sorted(*collation, reversed), c.expected);
    // Whatever order they come in.
    std::vector<std::string> rotated = c.expected;
    // Moves the first two words to the end, so every list needs at least two. The French one
    // becomes côte, côté, élever, encore, cote, coté.
    std::rotate(rotated.begin(), rotated.begin() + 2, rotated.end());
    EXPECT_EQ(Sorted(*collation, rotated), c.expected);
  }
}

TEST(CollationTest, BlankVerbsGoLastAndEqualVerbsKeepTheirOrder) {
  std::string error;
  const auto collation = tools::Collation::Create("de", error);
  ASSERT_TRUE(collation) << error;
  const tools::Cp437Codec codec;
  // The definitions tell apart records whose verbs compare equal. An empty verb and one of two
  // spaces both count as blank, and " sein " ties with "sein", so spaces around a verb carry no
  // weight in the order.
  const tools::EntryList list = tools::EntryList::FromRecords(
      {Entry("", 0, 0, 0, "blank"), Entry("sein", 0, 0, 0, "first"), Entry("  ", 0, 0, 0, "blank too"),
       Entry("Abend", 0, 0, 0, ""), Entry(" sein ", 0, 0, 0, "second")},
      "tail");
  const tools::EntryList ordered = collation->Order(list, codec);
  std::vector<std::string> definitions;
  for (const auto record : ordered.records()) definitions.push_back(std::string(tools::ReaderBytes(record.Definition())));
  // The empty string at the front is Abend's definition. After it, each group of equals keeps the
  // order of the input: first before second, blank before blank too.
  EXPECT_EQ(definitions, (std::vector<std::string>{"", "first", "second", "blank", "blank too"}));
  // The tail is no record and takes no part in the ordering, but the new list has to carry it
  // along.
  EXPECT_EQ(ordered.tail(), "tail");
}

TEST(CollationTest, RefusesTagsWithoutAnOrderNamingThem) {
  // Three kinds of tag are refused: languages without an order, malformed tags such as "de--AT" or
  // the underscore of "de_DE", and well-formed tags asking for an order their language lacks. The
  // phone book exists for de but not for en, so a known language with a known order name is not
  // enough.
  for (const char* tag : {"", "xx", "qqq", "de-", "de--AT", "de-u-co-nosuch", "en-u-co-phonebk", "12", "de_DE"}) {
    SCOPED_TRACE(tag);
    // Declared inside the loop so that the message of an earlier tag can't satisfy the check for
    // this one.
    std::string error;
    EXPECT_FALSE(tools::Collation::Create(tag, error));
    // The quotes are part of the search, so even the empty tag must show up in the message, as a
    // pair of quotes.
    EXPECT_NE(error.find(std::string("\"") + tag + "\""), std::string::npos) << error;
  }
  // A region is accepted along with its language, as in de-AT and fr-CA.
  for (const char* tag : {"de", "de-AT", "de-u-co-phonebk", "fr-CA", "es", "sv", "en"}) {
    std::string error;
    EXPECT_TRUE(tools::Collation::Create(tag, error)) << tag << ": " << error;
  }
}

// Gives each test its own folder of data files, since googletest builds a new fixture object for
// every test.
class CollateOptionTest : public testing::Test {
 protected:
  void SetUp() override {
    // The four ordinary verbs stand in exactly the reverse of their German order, so output that
    // ignores --collate can't pass as sorted. The entry marked with a tilde and the blank one are
    // there to show how each output treats them. The HTML test repeats this list and has to be
    // changed together with it.
    WriteFiles(folder_, Image({Entry(Cp437("grinsen"), 0, 0, 0, "to grin"), Entry(Cp437("gähnen"), 0, 0, 0, "to yawn"),
                               Entry(Cp437("dünsten"), 0, 0, 0, "to steam"), Entry(Cp437("dämpfen"), 0, 0, 0, "to damp"),
                               Entry(Cp437("~eg"), 0, 0, 0, "deleted"), Entry("", 0, 0, 0, "")},
                              ""));
  }
  TempFolder folder_;
};

TEST_F(CollateOptionTest, FindListsInTheLocalesOrderEachWithItsNumber) {
  const auto plain = RunTool({"-C", folder_.path(), "find", "--no-deleted", "--verb", ".", "--format", "tsv"});
  const auto collated =
      RunTool({"-C", folder_.path(), "find", "--no-deleted", "--verb", ".", "--format", "tsv", "--collate", "de"});
  ASSERT_EQ(plain.status, 0) << plain.err;
  ASSERT_EQ(collated.status, 0) << collated.err;
  EXPECT_NE(collated.out, plain.out);
  // Cuts the text at its newlines. Only terminated lines are returned; text after the last newline
  // would be dropped.
  const auto lines = [](const std::string& text) {
    std::vector<std::string> out;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
      out.push_back(text.substr(start, end - start));
    return out;
  };
  const std::vector<std::string> got = lines(collated.out);
  ASSERT_EQ(got.size(), lines(plain.out).size());
  // The same lines in German order.
  std::vector<std::string> plain_lines = lines(plain.out), collated_lines = got;
  // Sorting both sides by bytes removes the order and leaves the content: collating may move lines
  // but not alter, add or lose one. The first line is the column header and is kept out of the
  // sort, so it must also stay first in both outputs.
  std::sort(plain_lines.begin() + 1, plain_lines.end());
  std::sort(collated_lines.begin() + 1, collated_lines.end());
  EXPECT_EQ(plain_lines, collated_lines);
  std::string order;
  // The verb is the first field of a line, ending at the first tab; counting from 1 skips the
  // header.
  for (std::size_t i = 1; i < got.size(); ++i) order += got[i].substr(0, got[i].find('\t')) + " ";
  // The whole string is compared, so a line for ~eg or for the blank entry would show up as an
  // extra piece.
  EXPECT_EQ(order, "d\u00E4mpfen d\u00FCnsten g\u00E4hnen grinsen ");
}

TEST_F(CollateOptionTest, TheHtmlPageTakesTheOrderAndIsUnchangedWithoutIt) {
  const auto plain = RunTool({"-C", folder_.path(), "export", "--format", "html"});
  const auto collated = RunTool({"-C", folder_.path(), "export", "--format", "html", "--collate", "de"});
  ASSERT_EQ(plain.status, 0) << plain.err;
  ASSERT_EQ(collated.status, 0) << collated.err;
  const auto positions = [](const std::string& page) {
    std::vector<std::size_t> at;
    for (const char* word : {"d\xC3\xA4mpfen", "d\xC3\xBCnsten", "g\xC3\xA4hnen", "grinsen"}) at.push_back(page.find(word));
    return at;
  };
  const auto german = positions(collated.out);
  EXPECT_TRUE(std::is_sorted(german.begin(), german.end()));
  // Needed beside the sorted check: npos is the largest value of its type, so a page without
  // grinsen, the last word, would still give ascending positions.
  EXPECT_EQ(std::count(german.begin(), german.end(), std::string::npos), 0);
  EXPECT_FALSE(std::is_sorted(positions(plain.out).begin(), positions(plain.out).end()));
  // "deleted" is the definition of the ~eg entry, so its absence means the page leaves that entry
  // out.
  EXPECT_EQ(collated.out.find("deleted"), std::string::npos);
  // Without --collate, the page of the exit pass's order, byte for byte.
  tools::DataImage image;
  image.entries = {Entry(Cp437("grinsen"), 0, 0, 0, "to grin"), Entry(Cp437("gähnen"), 0, 0, 0, "to yawn"),
                   Entry(Cp437("dünsten"), 0, 0, 0, "to steam"), Entry(Cp437("dämpfen"), 0, 0, 0, "to damp"),
                   Entry(Cp437("~eg"), 0, 0, 0, "deleted"), Entry("", 0, 0, 0, "")};
  // (The date of the files is the day they were written.)
  const std::size_t date = plain.out.find("datetime=\"");
  // Has to stop the test: npos + 10 would wrap round to 9, and the date would be cut from
  // unrelated text near the start of the page.
  ASSERT_NE(date, std::string::npos);
  tools::ExportSettings settings;
  // The first 10 is the length of the text searched for, up to and including its quote; the second
  // is the length of a date written as YYYY-MM-DD. Taking the date from the page itself keeps the
  // comparison independent of the day the test runs.
  settings.data_date = plain.out.substr(date + 10, 10);
  EXPECT_EQ(plain.out, tools_test::Exported("html", image, settings));
}

TEST_F(CollateOptionTest, AnUnknownLocaleIsAUsageErrorNamingIt) {
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"export", "--format", "html", "--collate", "xx-u-co-nosuch"},
        std::vector<std::string>{"find", "--collate", "xx-u-co-nosuch"}}) {
    // The folder option goes before the command name, so the arguments of each case are appended
    // after it.
    std::vector<std::string> full = {"-C", folder_.path()};
    full.insert(full.end(), args.begin(), args.end());
    const auto result = RunTool(full);
    EXPECT_EQ(result.status, 2);
    EXPECT_NE(result.err.find("\"xx-u-co-nosuch\""), std::string::npos) << result.err;
    // The tag is refused before any output: a caller that redirects the output gets nothing rather
    // than half a listing.
    EXPECT_TRUE(result.out.empty());
  }
  // The fixture's other option checks follow. The field is called note, so notes is refused by
  // name, while the next run accepts note.
  const auto field = RunTool({"-C", folder_.path(), "export", "--format", "html", "--fields", "definition,notes"});
  EXPECT_EQ(field.status, 2);
  EXPECT_NE(field.err.find("\"notes\" is not a field"), std::string::npos) << field.err;
  const auto fields = RunTool({"-C", folder_.path(), "export", "--format", "html", "--fields", "headword,note",
                               "--title", "W\xC3\xB6rter"});
  EXPECT_EQ(fields.status, 0) << fields.err;
  // With the definition field left out of --fields, no definition text may reach the page.
  EXPECT_EQ(fields.out.find("to grin"), std::string::npos);
  EXPECT_NE(fields.out.find("<h1>W\xC3\xB6rter</h1>"), std::string::npos);
  // The dump holds the files byte for byte, in their order; lift and mdf are not listings.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--format", "tsv"}, std::vector<std::string>{"--format", "json", "--layout", "dump"},
        std::vector<std::string>{"--format", "csv", "--layout", "dump"}}) {
    // The tsv case names no layout and is still refused as a dump, so the dump is what tsv means
    // by default. The csv case has to ask for it, because a plain csv export is in the entries
    // layout.
    std::vector<std::string> full = {"-C", folder_.path(), "export", "--collate", "de"};
    full.insert(full.end(), args.begin(), args.end());
    const auto dump = RunTool(full);
    EXPECT_EQ(dump.status, 2);
    EXPECT_NE(dump.err.find("the dump keeps the data files' order"), std::string::npos) << dump.err;
    EXPECT_TRUE(dump.out.empty());
  }
  const auto lift = RunTool({"-C", folder_.path(), "export", "--format", "lift", "--collate", "de"});
  EXPECT_EQ(lift.status, 2);
  EXPECT_NE(lift.err.find("--collate is for the html format and the entries layout"), std::string::npos) << lift.err;
  const auto title = RunTool({"-C", folder_.path(), "export", "--format", "csv", "--title", "x"});
  EXPECT_EQ(title.status, 2);
  EXPECT_NE(title.err.find("--title, --fields, --paged and --index are for the html format"), std::string::npos)
      << title.err;
}

// The verbs of an entries-layout CSV export, in the order of its rows.
std::vector<std::string> CsvVerbs(const std::string& csv) {
  std::vector<std::string> verbs;
  // If there is no line end at all, start is npos and the result is empty.
  std::size_t start = csv.find("\r\n");  // after the header
  // Stops at the line end that closes the file, as nothing follows it. For "h\r\ngehen,A,d0,\r\n",
  // of 16 characters, start is first 1, then 3 for reading gehen, then 14, where 14 + 2 is no
  // longer below 16.
  while (start != std::string::npos && start + 2 < csv.size()) {
    start += 2;
    // Takes the text up to the first comma and does no unquoting, so it suits only verbs that need
    // no quotes, and rows without line breaks inside a field.
    verbs.push_back(csv.substr(start, csv.find(',', start) - start));
    start = csv.find("\r\n", start);
  }
  return verbs;
}

TEST(CollateEntriesLayoutTest, OrdersTheRowsAsTheLanguageDoesAndLeavesThemWithoutIt) {
  struct Case {
    const char* tag;
    std::vector<std::string> expected;  // written reversed and rotated, expected in this order
  };
  const Case cases[] = {
      {"de", {"ärgern", "dämpfen", "dünsten", "gähnen", "grinsen", "Maß", "Masse", "Müller", "ölen", "Ostern", "Übel",
              "umarmen"}},
      {"de-u-co-phonebk", {"Bär", "Bahn", "Müller", "Muffel", "ölen", "Ofen"}},
      {"fr", {"cote", "coté", "côte", "côté", "élever", "encore"}},
      {"es", {"nube", "nuez", "ñandú", "ñu", "oro"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tag);
    std::vector<std::string> written(c.expected.rbegin(), c.expected.rend());
    // After the reversal the rotation makes the file order neither the expected one nor its mirror
    // image. The Spanish words are written as ñandú, nuez, nube, oro, ñu.
    std::rotate(written.begin(), written.begin() + 2, written.end());
    std::vector<editor::VerbRecord> records;
    for (std::size_t i = 0; i < written.size(); ++i) {
      // The number is the entry's place in the file, which ties each definition to its verb: a
      // sort that moved the verbs but left the other columns behind would be caught by the row
      // check below.
      std::string definition = "d";  // appended: GCC 12 at -O3 warns falsely on "d" + text
      definition += std::to_string(i);
      records.push_back(Entry(Cp437(written[i]), 1, 0, 0, definition));
    }
    TempFolder folder;
    WriteFiles(folder, Image(records, ""));
    const auto plain = RunTool({"-C", folder.path(), "export", "--format", "csv"});
    const auto collated = RunTool({"-C", folder.path(), "export", "--format", "csv", "--collate", c.tag});
    ASSERT_EQ(plain.status, 0) << plain.err;
    ASSERT_EQ(collated.status, 0) << collated.err;
    // Without the option the rows must follow the file, which also shows that the order seen next
    // comes from --collate alone.
    EXPECT_EQ(CsvVerbs(plain.out), written);
    EXPECT_EQ(CsvVerbs(collated.out), c.expected);
    // Each row whole, beside its own definition.
    for (std::size_t i = 0; i < written.size(); ++i)
      EXPECT_NE(collated.out.find(written[i] + ",A,d" + std::to_string(i) + ",\r\n"), std::string::npos) << written[i];
  }
}

TEST_F(CollateOptionTest, EveryEntriesFormatTakesTheOrderADeletedEntryByItsVerb) {
  // grinsen, gähnen, dünsten, dämpfen, ~eg, blank in the file.
  const std::vector<std::string> german = {"d\u00E4mpfen", "d\u00FCnsten", "~eg", "g\u00E4hnen", "grinsen"};
  const auto csv = RunTool({"-C", folder_.path(), "export", "--format", "csv", "--collate", "de"});
  ASSERT_EQ(csv.status, 0) << csv.err;
  // ~eg stands between the d and g words, so it is ordered as eg, without its mark. The list has
  // five verbs for six entries: a row for the blank entry would appear here as an empty string.
  EXPECT_EQ(CsvVerbs(csv.out), german);
  for (const char* format : {"tsv", "json"}) {
    SCOPED_TRACE(format);
    const auto plain = RunTool({"-C", folder_.path(), "export", "--format", format, "--layout", "entries"});
    const auto out =
        RunTool({"-C", folder_.path(), "export", "--format", format, "--layout", "entries", "--collate", "de"});
    ASSERT_EQ(out.status, 0) << out.err;
    std::vector<std::size_t> at, plain_at;
    for (const auto& verb : german) {
      at.push_back(out.out.find(verb));
      plain_at.push_back(plain.out.find(verb));
    }
    EXPECT_TRUE(std::is_sorted(at.begin(), at.end()));
    EXPECT_EQ(std::count(at.begin(), at.end(), std::string::npos), 0);
    // Guards the test itself: if the file order already passed as German, the check above would
    // prove nothing.
    EXPECT_FALSE(std::is_sorted(plain_at.begin(), plain_at.end()));
    EXPECT_EQ(out.out.size(), plain.out.size());  // the same rows, moved
  }
  // The workbook reads the same ordered entries.
  const auto xlsx = RunTool({"-C", folder_.path(), "export", "--format", "xlsx", "--collate", "de"});
  ASSERT_EQ(xlsx.status, 0) << xlsx.err;
  std::vector<std::string> rows;
  for (const auto& row : tools::ReadEntriesXlsx(xlsx.out, tools::Cp437Codec(), {}).rows) rows.push_back(row.verb);
  std::vector<std::string> expected;
  // The workbook reader returns verbs as code page 437 bytes, so the expected words are converted
  // before comparing.
  for (const auto& verb : german) expected.push_back(Cp437(verb));
  EXPECT_EQ(rows, expected);
}

}  // namespace
