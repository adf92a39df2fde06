#include "tools/model/csv_cell.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/formats/csv_text.h"

namespace {

// The cell made in place from `text`, with a guard after the room it may use.
std::string Cell(const std::string& text, bool quote) {
  std::size_t quotes = 0;
  for (const char c : text) quotes += c == '"';
  std::string buffer = text + std::string(quotes + 2, '\0') + "#####";
  char* end = tools::QuoteCsvCell(buffer.data(), buffer.data() + text.size(), quote);
  EXPECT_EQ(buffer.substr(text.size() + quotes + 2), "#####") << "written past the room";
  return buffer.substr(0, static_cast<std::size_t>(end - buffer.data()));
}

TEST(CsvCellTest, QuotesWhatNeedsItAndReadsBackAsItWas) {
  struct Case {
    std::string text;
    bool quote;
    std::string cell;
  };
  const std::vector<Case> cases = {
      {"", false, ""},
      {"", true, "\"\""},
      {"plain text", false, "plain text"},
      {"=1+2", true, "\"=1+2\""},
      {"a,b", false, "\"a,b\""},
      {"\"", false, "\"\"\"\""},
      {"say \"so\", then", false, "\"say \"\"so\"\", then\""},
      {"\"\"\"", true, "\"\"\"\"\"\"\"\""},
      {"\xE2\x98\xBA,\xC3\xA4", false, "\"\xE2\x98\xBA,\xC3\xA4\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const std::string cell = Cell(c.text, c.quote);
    EXPECT_EQ(cell, c.cell);
    // The reader takes the cell back to the text; the unforced cell is what
    // the reader's own writer would make.
    std::vector<tools::CsvProblem> problems;
    const auto records = tools::SplitCsv(cell + ",x", problems);
    EXPECT_TRUE(problems.empty());
    ASSERT_EQ(records.size(), 1u);
    ASSERT_EQ(records[0].fields.size(), 2u);
    EXPECT_EQ(records[0].fields[0], c.text);
    if (!c.quote) {
      EXPECT_EQ(cell, tools::QuoteCsvField(c.text));
    }
  }
}

}  // namespace
