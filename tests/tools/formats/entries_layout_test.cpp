// The entries layout in tsv, csv and json: what the writers put in a row,
// the headers the readers take, and the data files the rows make.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "tests/tools/format_fixture.h"
#include "tests/tools/tool_fixture.h"
#include "tools/formats/export_formats.h"
#include "tools/model/entries_image.h"
#include "tools/model/unpadded_field.h"

namespace {

using tools_test::Entry;
using tools_test::Image;

// Checks the entries layout in both directions: the exact text written for a small sample, and the
// entries and notes built from rows read back or written by hand. ExportedEntries turns an image
// into text, ImportEntries turns text into a document and, if that has no issues, into an image,
// and Rows flattens an image into strings that are easy to compare. Issues stop an import, while
// warnings come with a finished image. The last test covers the step before these, the choice of
// the reader from the path and the text.
std::string ExportedEntries(std::string_view format, const tools::DataImage& image) {
  std::ostringstream out;
  tools::FindExportFormat(format, "entries")->write(tools::ImageSource(image), tools::Cp437Codec(), {}, out);
  return std::move(out).str();
}

// After a failed read `image` and `warnings` keep their empty defaults, so `document.issues` has
// to be checked first.
struct Imported {
  tools::ImportDocument document;
  tools::DataImage image;
  std::vector<tools::ImportIssue> warnings;
};

// The format must be one that has an entries layout, since the result of the lookup is used
// without a check. The image is built only from a document without issues.
Imported ImportEntries(std::string_view format, const std::string& text) {
  Imported result;
  result.document = tools::FindExportFormat(format, "entries")->read(text, tools::Cp437Codec(), {});
  if (result.document.issues.empty()) result.image = tools::BuildEntriesImage(result.document, result.warnings);
  return result;
}

// "verb|flags|definition|note" of each entry, in the list's order.
std::vector<std::string> Rows(const tools::DataImage& image) {
  std::vector<std::string> rows;
  for (const auto& record : image.entries) {
    std::string letters;
    // Bit 0 is A and bit 13 is N, so 0x0403, with bits 0, 1 and 10, gives "ABK". The two bits
    // above N would not show up in a comparison of rows.
    for (int bit = 0; bit < 14; ++bit)
      if (record.Flags & (1 << bit)) letters += static_cast<char>('A' + bit);
    // The padding is taken off, so the expected rows hold just the text. That text is still in
    // code page 437: "ä" is \x84 here but UTF-8 in an exported file.
    rows.push_back(std::string(tools::Unpadded(record.Verb)) + "|" + letters + "|" +
                   std::string(tools::Unpadded(record.Definition)) + "|" + image.NoteOf(record));
  }
  return rows;
}

// Built once and shared by the tests, hence const. Note windows count from 1: the 5 bytes of
// "Prät." are window 1, 5 and the 7 bytes of "+ Dativ" behind them are window 6, 7. The literal is
// split after \xE1 because the "e" that follows would be read as part of the hex escape.
const tools::DataImage& Sample() {
  // "Prät." shared by two entries, a note that a spreadsheet would take for
  // a formula, a comma and a quote, a deleted entry, a blank one.
  static const tools::DataImage image =
      Image({Entry("sehen", 0x0403, 1, 5, "to see"), Entry("abgie\xE1" "en", 1, 6, 7, "-ge- \"pour\", off"),
             Entry("~alt", 0, 0, 0, "old"), Entry("", 0, 0, 0, "blank"), Entry("gehen", 0, 1, 5, "=to go")},
            "Pr\x84t.+ Dativ");
  return image;
}

TEST(EntriesLayoutTest, CsvHasOneRowPerEntryWithLettersAndTheWholeNote) {
  // Five entries give four rows: the blank one is left out, the deleted one stays. The rows keep
  // the order of the list, as sorting is left to the import. Texts starting with "=", "+" or "-"
  // stand in quotes but unchanged, unlike the \x3D escape of the dump layout.
  EXPECT_EQ(ExportedEntries("csv", Sample()),
            "\xEF\xBB\xBFverb,flags,definition,note\r\n"
            "sehen,ABK,to see,Prät.\r\n"
            "abgießen,A,\"-ge- \"\"pour\"\", off\",\"+ Dativ\"\r\n"
            "~alt,,old,\r\n"
            "gehen,,\"=to go\",Prät.\r\n");
  // The TSV form has no byte order mark, ends lines with LF alone and leaves quotes and commas as
  // they are.
  EXPECT_EQ(ExportedEntries("tsv", Sample()),
            "verb\tflags\tdefinition\tnote\nsehen\tABK\tto see\tPrät.\nabgießen\tA\t-ge- \"pour\", off\t+ Dativ\n"
            "~alt\t\told\t\ngehen\t\t=to go\tPrät.\n");
  // The first 66 bytes end just before the "ä", so this check does not depend on how JSON spells
  // that character.
  EXPECT_EQ(ExportedEntries("json", Sample()).substr(0, 66),
            "[\n  {\"verb\":\"sehen\",\"flags\":\"ABK\",\"definition\":\"to see\",\"note\":\"Pr");
}

// Every layout gives back its entries, sorted as the exit pass sorts them,
// equal notes in one window.
TEST(EntriesLayoutTest, EachFormatImportsWhatItExportsInTheExitPassOrder) {
  for (const char* format : {"tsv", "csv", "json"}) {
    SCOPED_TRACE(format);
    const auto imported = ImportEntries(format, ExportedEntries(format, Sample()));
    ASSERT_TRUE(imported.document.issues.empty()) << imported.document.issues[0].message;
    EXPECT_EQ(Rows(imported.image), (std::vector<std::string>{"abgie\xE1" "en|A|-ge- \"pour\", off|+ Dativ",
                                                              "gehen||=to go|Pr\x84t.", "sehen|ABK|to see|Pr\x84t.",
                                                              "~alt||old|"}));
    // The notes follow the order of the rows, not of the sorted list: "Prät." from sehen comes
    // first although abgießen sorts ahead of it. The equal note of gehen adds nothing, which
    // leaves 5 + 7 = 12 bytes.
    EXPECT_EQ(imported.image.notes, "Pr\x84t.+ Dativ");
    EXPECT_TRUE(imported.warnings.empty());
  }
}

TEST(EntriesLayoutTest, HeadersNameAnySubsetInAnyOrder) {
  struct Case {
    const char* name;
    std::string csv;
    std::vector<std::string> rows;  // as Rows gives them; empty: an error
    std::string error;              // "line: message" part
  };
  const std::vector<Case> cases = {
      {"verbs only", "verb\r\nsehen\r\ngehen\r\n", {"gehen|||", "sehen|||"}, ""},
      {"verb and definition", "verb,definition\ngehen,to go\n", {"gehen||to go|"}, ""},
      {"reordered", "note,flags,verb\nsee also,BC,sehen\n", {"sehen|BC||see also"}, ""},
      {"empty rows left by a sheet", "verb,note\n,\ngehen,\n,\n", {"gehen|||"}, ""},
      {"unknown column", "verb,letters\ngehen,A\n", {}, "1: unknown column \"letters\""},
      {"no verb", "\n\ndefinition\nto go\n", {}, "3: no column \"verb\""},
      {"column twice", "verb,note,note\n", {}, "1: column \"note\" named twice"},
      {"empty verb", "verb,definition\ngehen,to go\n,to see\n", {}, "3: verb: empty"},
      {"too many fields", "verb\ngehen,x\n", {}, "2: 2 fields, more than the 1"},
      {"a flag that is no letter", "verb,flags\ngehen,AZ\n", {}, "2: letters: \"AZ\""},
      {"too long", "verb\nsehr-lange-verben-sind-selten\n", {}, "2: verb: longer than 24"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto imported = ImportEntries("csv", c.csv);
    if (c.rows.empty()) {
      ASSERT_FALSE(imported.document.issues.empty());
      const auto& issue = imported.document.issues[0];
      // The field is put in only when there is one: a fault of the header reads "1: unknown
      // column", one of a cell "3: verb: empty".
      const std::string shown = std::to_string(issue.line) + ": " + (issue.field.empty() ? "" : issue.field + ": ") +
                                issue.message;
      // Only the first issue is looked at, and only as far as the expected text goes; the rest of
      // the message is free to change.
      EXPECT_EQ(shown.substr(0, c.error.size()), c.error) << shown;
    } else {
      ASSERT_TRUE(imported.document.issues.empty()) << imported.document.issues[0].message;
      EXPECT_EQ(Rows(imported.image), c.rows);
    }
  }
}

TEST(EntriesLayoutTest, AVerbTwiceIsImportedAndNamed) {
  const auto imported = ImportEntries("tsv", "verb\tnote\ngehen\tx\nsehen\ty\ngehen\tz\n");
  ASSERT_TRUE(imported.document.issues.empty());
  auto rows = Rows(imported.image);
  EXPECT_EQ(rows.back(), "sehen|||y");
  // The order of the two gehen entries is not settled here, so the rows are sorted before the
  // comparison, after the check that sehen comes last.
  std::sort(rows.begin(), rows.end());
  EXPECT_EQ(rows, (std::vector<std::string>{"gehen|||x", "gehen|||z", "sehen|||y"}));
  ASSERT_EQ(imported.warnings.size(), 1u);
  EXPECT_EQ(imported.warnings[0].line, 4u);
  EXPECT_EQ(imported.warnings[0].message, "\"gehen\" given 2 times (lines 2, 4); each is imported");
}

// The readers are told apart by the header, the name's ending first.
TEST(EntriesLayoutTest, ImportTellsTheLayoutsApart) {
  struct Case {
    const char* path;
    std::string text;
    const char* format;
    const char* layout;
  };
  // With "-" there is no name to go by and the text decides alone. A .csv ending, in either case,
  // settles the format but not the layout: the dump is known by its header, and a text without a
  // known header goes to the entries reader, which can then complain about it. In JSON an array
  // means entries and an object the dump.
  const std::vector<Case> cases = {
      {"-", "verb\tflags\ngehen\tA\n", "tsv", "entries"},
      {"-", "#entry\tverb\tletters\n", "tsv", "dump"},
      {"-", "\xEF\xBB\xBFverb,definition\r\n", "csv", "entries"},
      {"-", "entry,verb,letters,flags,notestart,notelength,note,definition\r\n", "csv", "dump"},
      {"x.csv", "sheet saved without its header\r\n", "csv", "entries"},
      {"x.CSV", "entry,verb,letters,flags,notestart,notelength,note,definition\r\n", "csv", "dump"},
      {"-", "[{\"verb\":\"gehen\"}]", "json", "entries"},
      {"-", "{\"format\":\"verbtool 1\"}", "json", "dump"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const auto& format = tools::ImportFormatOf(c.path, c.text);
    EXPECT_EQ(format.name, c.format);
    EXPECT_EQ(format.layout, c.layout);
  }
}

}  // namespace
