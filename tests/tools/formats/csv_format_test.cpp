// The CSV form: a lossless round trip, text a spreadsheet takes as it is,
// and the faults of a hand-edited file reported by line.
#include "tools/formats/csv_format.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/tools/format_fixture.h"
#include "tests/tools/tool_fixture.h"
#include "tools/formats/csv_text.h"

namespace {

using tools_test::Entry;
using tools_test::Image;

// Exports data images as CSV, reads the text back and compares the bytes, then tries the reader on
// altered layouts and broken files. An image goes through Exported to text, and ReadBack takes
// that through ReadCsv and BuildImage to an image again, handing out the problems found beside it.
// A test has to look at those issues before it uses the image, because ReadBack builds one in
// either case. Splitting, quoting and header detection are also tried on their own, without an
// image.
struct Fixture {
  const char* name;
  tools::DataImage image;
};

// Images at the edges of the form: no entries, no notes, a tail of one zero byte, and blanks at
// the ends of fields that trimming would lose. The tail is built with std::string(1, '\0') because
// a plain "\0" literal would convert to an empty string. In long_note_lines the note starts at 2
// and runs 200 bytes, so it lies inside the 300 commas; the 70 quotes behind them have to be
// doubled in the CSV text.
std::vector<Fixture> Fixtures() {
  return {
      {"awkward", tools_test::AwkwardImage()},
      {"empty_files", Image({}, "")},
      {"tail_only", Image({}, "", std::string(1, '\0'))},
      {"notes_only", Image({}, tools_test::EveryByte() + " \xFF")},
      {"blank_ends", Image({Entry(" ", 0, 1, 4, " ")}, "  ", std::string(95, ' '))},
      {"long_note_lines", Image({Entry("a", 0, 2, 200)}, std::string(300, ',') + "\n" + std::string(70, '"'))},
  };
}

// Replaces what `issues` held, so one vector can serve several calls. BuildImage runs even on a
// document with issues, and the image is then of no use for a comparison.
tools::DataImage ReadBack(const std::string& csv, std::vector<tools::ImportIssue>& issues) {
  const tools::Cp437Codec codec;
  tools::ImportDocument document = tools::ReadCsv(csv, codec);
  tools::DataImage image = tools::BuildImage(document);
  issues = document.issues;
  return image;
}

// One "line: field: message" line per issue, for failure output only. An issue of a whole row has
// an empty field and shows as "2: : message".
std::string IssueText(const std::vector<tools::ImportIssue>& issues) {
  std::string text;
  for (const auto& issue : issues) text += std::to_string(issue.line) + ": " + issue.field + ": " + issue.message + "\n";
  return text;
}

TEST(CsvFormatTest, ReadingTheExportGivesBackBothFilesByteForByte) {
  const tools::Cp437Codec codec;
  for (const auto& fixture : Fixtures()) {
    SCOPED_TRACE(fixture.name);
    const std::string csv = tools_test::Exported("csv", fixture.image);
    std::vector<tools::ImportIssue> issues;
    const tools::DataImage back = ReadBack(csv, issues);
    // Stops here on any issue, so that a reader's complaint is shown instead of a mere difference
    // in bytes.
    ASSERT_TRUE(issues.empty()) << IssueText(issues);
    // Compared inside EXPECT_TRUE, so a failure does not print the raw bytes of both files.
    EXPECT_TRUE(back.VerbListBytes() == fixture.image.VerbListBytes());
    EXPECT_TRUE(back.notes == fixture.image.notes);
  }
}

// One record per row, every row as wide as the header, no control
// character but the line ends, and no cell that a spreadsheet would run as
// a formula.
TEST(CsvFormatTest, EveryRowHoldsOneFieldPerColumnAndNoFormula) {
  const tools::Cp437Codec codec;
  const tools::DataImage image = tools_test::AwkwardImage();
  const std::string csv = tools_test::Exported("csv", image);
  ASSERT_EQ(csv.substr(0, 3), "\xEF\xBB\xBF");
  std::vector<tools::CsvProblem> problems;
  // The three bytes of the mark are cut off first, so that the first header field compares equal
  // to the bare "entry".
  const auto records = tools::SplitCsv(std::string_view(csv).substr(3), problems);
  ASSERT_TRUE(problems.empty());
  // The header, one row per entry and at least one more for what lies outside the entries: 17
  // entries here, so 19 rows or more.
  ASSERT_GE(records.size(), image.entries.size() + 2);
  EXPECT_EQ(records[0].fields, (std::vector<std::string>{"entry", "verb", "letters", "flags", "notestart",
                                                         "notelength", "note", "definition"}));
  for (std::size_t i = 0; i < records.size(); ++i) {
    SCOPED_TRACE("row " + std::to_string(i + 1));
    EXPECT_EQ(records[i].line, i + 1);  // no field spans lines
    ASSERT_EQ(records[i].fields.size(), 8u);
    // Verb, note and definition, the columns of free text. The flags column is left out because a
    // negative number there rightly starts with "-", as in entry 13.
    for (const std::size_t text_column : {1u, 6u, 7u}) {
      const std::string& field = records[i].fields[text_column];
      if (!field.empty()) {
        EXPECT_EQ(std::string("=+-@").find(field[0]), std::string::npos) << field;
      }
    }
  }
  // NextCodePoint moves `pos` forward, so the loop has no step of its own; the assertion ends the
  // test at the first bytes that are not UTF-8.
  for (std::size_t pos = 0; pos < csv.size();) {
    const auto c = tools::NextCodePoint(csv, pos);
    ASSERT_TRUE(c.has_value()) << "not UTF-8 at byte " << pos;
    if (*c < 0x20 || *c == 0x7F) {
      EXPECT_TRUE(*c == U'\r' || *c == U'\n') << static_cast<uint32_t>(*c);
    }
  }
  // Entry 13's fields as a spreadsheet shows them.
  const auto& row = records[13].fields;
  EXPECT_EQ(row[0], "13");
  // Only the leading "=" is escaped, which leaves a backslash as the cell's first character; the
  // quotes and "!" behind it stay as they are.
  EXPECT_EQ(row[1], "\\x3Dcmd|' /C calc'!A0");
  // Flags of -1 have all 16 bits set, but the letters stop at N, the 14th. The number in the flags
  // column is what carries the upper two bits.
  EXPECT_EQ(row[2], "ABCDEFGHIJKLMN");
  EXPECT_EQ(row[3], "-1");
  EXPECT_EQ(row[7], "\\x2B1, -1, @x");
}

// Columns are found by the header's names; spreadsheets may add empty rows,
// use LF alone, or drop the byte order mark.
TEST(CsvFormatTest, ReadsColumnsInAnyOrderAndForgivingLayout) {
  const std::string expected_notes = "Hinweis, mit \"Komma\"";
  const tools::DataImage expected =
      Image({Entry("gehen", 1, 1, 20, "to go"), Entry("kommen", 5, 0, 0, "")}, expected_notes);
  // The second case leaves cells empty that the others fill: kommen has no flags number, so AC
  // alone gives 1 + 4 = 5, and its empty window counts as 0, 0. The empty note cell of gehen does
  // not clear the 20 bytes its window covers. The two notes rows are joined, the first adding
  // nothing. In the third case the letter A alone gives the flags 1.
  const std::vector<std::pair<const char*, std::string>> cases = {
      {"as written", tools_test::Exported("csv", expected)},
      {"reordered, LF, no mark",
       "definition,note,verb,entry,flags,letters,notestart,notelength\n"
       "to go,,gehen,1,1,A,1,20\n"
       ",,kommen,,,AC,,\n"
       ",,,,,,,\n"
       "\"\",,,notes,,,,\n"
       ",\"Hinweis, mit \"\"Komma\"\"\",,notes,,,,\n"},
      {"quoted header, CR only, empty rows",
       "\"entry\",\"verb\",\"letters\",\"flags\",\"notestart\",\"notelength\",\"note\",\"definition\"\r,,,,,,,\r"
       "1,gehen,A,,1,20,\"Hinweis, mit \"\"Komma\"\"\",to go\r2,kommen,AC,5,0,0,,\r"
       "notes,,,,,,\"Hinweis, mit \"\"Komma\"\"\",\r\r"},
  };
  for (const auto& [name, csv] : cases) {
    SCOPED_TRACE(name);
    std::vector<tools::ImportIssue> issues;
    const tools::DataImage back = ReadBack(csv, issues);
    ASSERT_TRUE(issues.empty()) << IssueText(issues);
    EXPECT_TRUE(back.VerbListBytes() == expected.VerbListBytes());
    EXPECT_EQ(back.notes, expected_notes);
  }
}

TEST(CsvFormatTest, FaultsAreReportedWithTheirLine) {
  const std::string header = "entry,verb,letters,flags,notestart,notelength,note,definition\n";
  struct Case {
    const char* name;
    std::string csv;
    std::size_t line;
    std::string message_part;
  };
  const std::vector<Case> cases = {
      {"no header", "", 1, "no header row"},
      {"unknown column", "entry,verb,letters,flags,notestart,notelength,note,definition,extra\n", 1,
       "unknown column \"extra\""},
      {"column twice", "entry,verb,verb,letters,flags,notestart,notelength,note,definition\n", 1,
       "column \"verb\" named twice"},
      {"column missing", "entry,verb,letters,flags,notestart,notelength,note\n", 1,
       "column \"definition\" missing"},
      {"short row", header + "1,gehen,A\n", 2, "8 fields expected, as in the header row, found 3"},
      {"open quote", header + "1,\"gehen,A,,,,,\n", 2, "not closed before the end of the file"},
      {"text after quote", header + "1,\"geh\"en,A,,,,,\n", 2, "text after the closing quote"},
      {"notes row with a verb", header + "notes,gehen,,,,,text,\n", 2, "holds its text in the note column only"},
      {"second tail", header + "tail,,,,,,a,\ntail,,,,,,b,\n", 3, "a second tail row (the first is on line 2)"},
      {"bad escape", header + "1,\\q,,,,,,\n", 2, "unknown escape \\q"},
      {"verb too long", header + "1,abcdefghijklmnopqrstuvwxyz,,,,,,\n", 2, "longer than 24 characters"},
      {"flags not a number", header + ",gehen,,x1,,,,\n", 2, "a whole number from"},
      {"line counted past a quoted line end", header + "1,\"a\nb\",,,,,,\n2,c,Q,,,,,\n", 4,
       "other than the flag letters"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<tools::ImportIssue> issues;
    ReadBack(c.csv, issues);
    ASSERT_FALSE(issues.empty());
    // One broken row may raise several issues. It is enough that one of them has both the line and
    // the message; a match split over two issues does not count.
    bool found = false;
    for (const auto& issue : issues)
      found = found || (issue.line == c.line && issue.message.find(c.message_part) != std::string::npos);
    EXPECT_TRUE(found) << IssueText(issues);
  }
}

TEST(CsvTextTest, SplitsRecordsAsTheRfcSays) {
  struct Case {
    const char* text;
    std::vector<std::vector<std::string>> records;
    std::vector<std::size_t> lines;
  };
  const std::vector<Case> cases = {
      {"a,b\r\nc,d\r\n", {{"a", "b"}, {"c", "d"}}, {1, 2}},
      {"a,b\nc,d", {{"a", "b"}, {"c", "d"}}, {1, 2}},
      {"a\rb\r", {{"a"}, {"b"}}, {1, 2}},
      {"a,,\n", {{"a", "", ""}}, {1}},
      {"\"a,b\",\"say \"\"hi\"\"\"\n", {{"a,b", "say \"hi\""}}, {1}},
      {"\"two\r\nlines\",x\nnext\n", {{"two\r\nlines", "x"}, {"next"}}, {1, 3}},
      {"\"\"\n", {{""}}, {1}},
      {"a\"b,c\n", {{"a\"b", "c"}}, {1}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    std::vector<tools::CsvProblem> problems;
    const auto records = tools::SplitCsv(c.text, problems);
    EXPECT_TRUE(problems.empty());
    // The sizes have to agree before the loop indexes the expected records and lines.
    ASSERT_EQ(records.size(), c.records.size());
    for (std::size_t i = 0; i < records.size(); ++i) {
      EXPECT_EQ(records[i].fields, c.records[i]);
      EXPECT_EQ(records[i].line, c.lines[i]);
    }
  }
}

// Comma, quote, CR and LF are what bring on the quotes, and a quote inside is doubled. An empty
// field stays empty and does not become a pair of quotes.
TEST(CsvTextTest, QuotesOnlyWhatNeedsIt) {
  EXPECT_EQ(tools::QuoteCsvField("plain text"), "plain text");
  EXPECT_EQ(tools::QuoteCsvField(""), "");
  EXPECT_EQ(tools::QuoteCsvField("a,b"), "\"a,b\"");
  EXPECT_EQ(tools::QuoteCsvField("say \"hi\""), "\"say \"\"hi\"\"\"");
  EXPECT_EQ(tools::QuoteCsvField("a\nb"), "\"a\nb\"");
  EXPECT_EQ(tools::QuoteCsvField("a\rb"), "\"a\rb\"");
}

TEST(CsvFormatTest, TellsItsHeaderRowApart) {
  EXPECT_TRUE(tools::LooksLikeCsv("entry,verb,letters"));
  // The literal is split after \xBF because the "e" of "entry" is a hex digit and would be read as
  // part of the escape.
  EXPECT_TRUE(tools::LooksLikeCsv("\xEF\xBB\xBF" "entry,verb"));
  EXPECT_TRUE(tools::LooksLikeCsv("\"entry\",\"verb\""));
  EXPECT_FALSE(tools::LooksLikeCsv("entry\tverb"));
  EXPECT_FALSE(tools::LooksLikeCsv("# verbtool 1\n#entry\tverb\n"));
  EXPECT_FALSE(tools::LooksLikeCsv("{\"entries\": []}"));
  // The name alone is not enough: without a comma behind it nothing tells CSV from another text.
  EXPECT_FALSE(tools::LooksLikeCsv("entry"));
  EXPECT_FALSE(tools::LooksLikeCsv(""));
}

}  // namespace
