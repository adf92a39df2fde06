// The entries layout as an xlsx workbook: what the writer puts in the
// cells, that import gives back what the CSV form gives back, and the
// workbook through verbtool's command line.
#include "tools/formats/xlsx_format.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/tools/format_fixture.h"
#include "tests/tools/formats/xlsx_fixture.h"
#include "tests/tools/tool_fixture.h"
#include "tools/formats/entries_csv_format.h"
#include "tools/model/entries_image.h"
#include "tools/model/unpadded_field.h"
#include "tools/model/zip_archive.h"

namespace {

using tools_test::Entry;
using tools_test::Image;
using tools_test::InlineRow;
using tools_test::RunTool;
using tools_test::TempFolder;
using tools_test::Workbook;

std::string XlsxOf(const tools::DataImage& image) {
  std::ostringstream out;
  tools::WriteEntriesXlsxTo(tools::ImageSource(image), tools::Cp437Codec(), {}, out);
  return std::move(out).str();
}

// Each row as "verb|letters|definition|note|columns" (the bytes of the data files).
std::vector<std::string> RowsOf(const tools::ImportDocument& document) {
  std::vector<std::string> rows;
  for (const auto& row : document.rows)
    rows.push_back(row.verb + "|" + row.letters + "|" + row.definition + "|" + row.note + "|" +
                   std::to_string(row.columns));
  return rows;
}

// Text a spreadsheet would take for a formula or a number, accents, a note
// shared by two entries, a literal Office escape, a deleted entry.
const tools::DataImage& Sample() {
  static const tools::DataImage image =
      Image({Entry("abgie\xE1" "en", 1, 1, 7, "-ge-"), Entry("\x84ndern", 0x0403, 8, 3, "=x"),
             Entry("@y", 0, 11, 7, "+1"), Entry("\x94" "ffnen", 0, 1, 7, "_x0041_ \x81" "ber"),
             Entry("~alt", 0, 0, 0, "old")},
            "+ Dativ=\"a@b_x005F_");
  return image;
}

TEST(XlsxFormatTest, EveryCellIsTextAndTheHeaderIsTheLayouts) {
  const std::string bytes = XlsxOf(Sample());
  tools::ZipArchive zip(bytes);
  const auto sheet = zip.Read("xl/worksheets/sheet1.xml", 1 << 20);
  const auto strings = zip.Read("xl/sharedStrings.xml", 1 << 20);
  ASSERT_TRUE(sheet && strings);
  // No formula, no number, no inline text: every cell a shared string.
  EXPECT_EQ(sheet->find("<f"), std::string::npos);
  std::size_t cells = 0;
  for (std::size_t at = sheet->find("<c "); at != std::string::npos; at = sheet->find("<c ", at + 1)) {
    ++cells;
    const std::string tag = sheet->substr(at, sheet->find('>', at) - at);
    EXPECT_NE(tag.find("t=\"s\""), std::string::npos) << tag;
  }
  // The header, five entries of four cells, less the empty flags of three
  // and the empty note of one.
  EXPECT_EQ(cells, 4u + 5 * 4 - 3 - 1) << *sheet;
  for (const char* text : {"<t>verb</t>", "<t>flags</t>", "<t>definition</t>", "<t>note</t>", "<t>+ Dativ</t>",
                           "<t>-ge-</t>", "<t>=\"a</t>", "<t>@y</t>", "<t>ändern</t>", "<t>_x005F_x0041_ über</t>",
                           "<t>ABK</t>", "<t>~alt</t>"})
    EXPECT_NE(strings->find(text), std::string::npos) << text;
  // The header in bold, kept in view.
  EXPECT_NE(sheet->find("state=\"frozen\""), std::string::npos);
}

// Whatever the bytes, the workbook gives back the rows the CSV form gives.
TEST(XlsxFormatTest, ImportReadsWhatTheCsvFormReads) {
  const tools::DataImage awkward = tools_test::AwkwardImage();
  for (const tools::DataImage* image : {&Sample(), &awkward}) {
    std::ostringstream csv;
    tools::WriteEntriesCsvTo(tools::ImageSource(*image), tools::Cp437Codec(), {}, csv);
    const auto from_csv = tools::ReadEntriesCsv(csv.str(), tools::Cp437Codec(), {});
    const auto from_xlsx = tools::ReadEntriesXlsx(XlsxOf(*image), tools::Cp437Codec(), {});
    ASSERT_TRUE(from_csv.issues.empty());
    ASSERT_TRUE(from_xlsx.issues.empty()) << from_xlsx.issues[0].message;
    EXPECT_EQ(RowsOf(from_xlsx), RowsOf(from_csv));
    ASSERT_FALSE(from_xlsx.rows.empty());
    EXPECT_EQ(from_xlsx.rows[0].line, 2u);  // the sheet's row number
  }
}

struct SheetCase {
  const char* name;
  std::string rows;                // inside <sheetData>
  std::vector<std::string> found;  // RowsOf; empty for an error
  std::string error;               // "line: field: message" part
};

class XlsxSheetTest : public testing::TestWithParam<SheetCase> {};

TEST_P(XlsxSheetTest, ImportsTheColumnsTheHeaderNames) {
  const auto document = tools::ReadEntriesXlsx(Workbook(GetParam().rows), tools::Cp437Codec(), {});
  if (GetParam().found.empty()) {
    ASSERT_FALSE(document.issues.empty());
    const auto& issue = document.issues[0];
    const std::string shown =
        std::to_string(issue.line) + ": " + (issue.field.empty() ? "" : issue.field + ": ") + issue.message;
    EXPECT_EQ(shown.substr(0, GetParam().error.size()), GetParam().error) << shown;
  } else {
    ASSERT_TRUE(document.issues.empty()) << document.issues[0].message;
    EXPECT_EQ(RowsOf(document), GetParam().found);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Sheets, XlsxSheetTest,
    testing::Values(
        SheetCase{"VerbAndDefinition", InlineRow(1, {"definition", "verb"}) + InlineRow(2, {"to go", "gehen"}),
                  {"gehen||to go||5"}, ""},
        // Blank rows above the header and between the entries are skipped.
        SheetCase{"BlankRowsAndANumber",
                  "<row r=\"2\"><c r=\"A2\" s=\"1\"/></row>" + InlineRow(3, {"verb", "note"}) +
                      "<row r=\"5\"><c r=\"A5\"><v>1</v></c></row>" + InlineRow(8, {"sehen", "+ Dativ"}),
                  {"1||||9", "sehen|||+ Dativ|9"}, ""},
        SheetCase{"UnknownColumn", InlineRow(1, {"verb", "Verb"}), {}, "1: unknown column \"Verb\""},
        SheetCase{"NoHeader", "", {}, "1: no header row"},
        SheetCase{"EmptyVerb", InlineRow(1, {"verb", "note"}) + InlineRow(4, {"", "x"}), {}, "4: verb: empty"},
        SheetCase{"MoreCellsThanColumns", InlineRow(1, {"verb"}) + InlineRow(2, {"a", "b"}), {},
                  "2: 2 fields, more than the 1"},
        // A formula that failed is named by its column, not imported as "#NAME?".
        SheetCase{"FormulaError",
                  InlineRow(1, {"verb", "definition"}) +
                      "<row r=\"6\"><c r=\"A6\" t=\"inlineStr\"><is><t>gehen</t></is></c>"
                      "<c r=\"B6\" t=\"e\"><f>+ Dativ</f><v>#NAME?</v></c><c r=\"D6\" t=\"e\"><v>#N/A</v></c></row>",
                  {}, "6: definition: the cell shows the error \"#NAME?\""},
        // Cells far to the right are named without the columns between.
        SheetCase{"CellPastTheHeader",
                  InlineRow(1, {"verb", "note"}) + "<row r=\"2\"><c r=\"XFD2\"><v>1</v></c></row>", {},
                  "2: 16384 fields, more than the 2 columns of the header row"},
        SheetCase{"HeaderCellFarRight",
                  "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>verb</t></is></c>"
                  "<c r=\"ZZ1\" t=\"inlineStr\"><is><t>x</t></is></c></row>",
                  {}, "1: a header cell in column ZZ"},
        SheetCase{"NoCodePage437", InlineRow(1, {"verb"}) + InlineRow(3, {"\xE2\x80\x9Cgehen\xE2\x80\x9D"}), {},
                  "3: verb:"},
        SheetCase{"NotAWorkbook", "<row>", {}, "1: not a readable xlsx workbook:"}),
    [](const testing::TestParamInfo<SheetCase>& param) { return std::string(param.param.name); });

TEST(XlsxFormatTest, MapTextAppliesToTheCells) {
  tools::ImportSettings settings;
  settings.map_text = true;
  const auto document = tools::ReadEntriesXlsx(
      Workbook(InlineRow(1, {"verb", "note"}) + InlineRow(2, {"gehen", "\xE2\x80\x9Cso\xE2\x80\x9D \xE2\x80\xA6"})),
      tools::Cp437Codec(), settings);
  ASSERT_TRUE(document.issues.empty()) << document.issues[0].message;
  EXPECT_EQ(RowsOf(document), (std::vector<std::string>{"gehen|||\"so\" ...|9"}));
  EXPECT_EQ(document.summary, "3 characters mapped to code page 437");
}

// Export, import and import --update of a workbook, by the command line.
TEST(XlsxFormatTest, CommandLineRoundTripAndUpdate) {
  const TempFolder from, to, files;
  tools_test::WriteFiles(from, Sample());
  const auto exported = RunTool({"-C", from.path(), "export", "--format=xlsx"});
  ASSERT_EQ(exported.status, 0) << exported.err;
  ASSERT_TRUE(tools::LooksLikeXlsx(exported.out));
  files.Write("dictionary.xlsx", exported.out);
  const auto imported = RunTool({"-C", to.path(), "import", files.File("dictionary.xlsx")});
  ASSERT_EQ(imported.status, 0) << imported.err;
  EXPECT_NE(imported.err.find("5 entries written, 0 warnings"), std::string::npos) << imported.err;
  // The same rows, now in the exit pass's order.
  auto lines = [](const std::string& csv) {
    std::vector<std::string> rows;
    std::istringstream in(csv);
    for (std::string line; std::getline(in, line);) rows.push_back(line);
    std::sort(rows.begin(), rows.end());
    return rows;
  };
  EXPECT_EQ(lines(RunTool({"-C", to.path(), "export", "--format=csv"}).out),
            lines(RunTool({"-C", from.path(), "export", "--format=csv"}).out));
  // Told by its bytes from standard input too.
  const TempFolder piped;
  EXPECT_EQ(RunTool({"-C", piped.path(), "import", "-"}, exported.out).status, 0);

  files.Write("update.xlsx",
              Workbook(InlineRow(1, {"verb", "definition"}) + InlineRow(2, {"@y", "=changed"}) +
                       InlineRow(3, {"neu", "new"})));
  const auto updated = RunTool({"-C", to.path(), "import", "--update", files.File("update.xlsx")});
  ASSERT_EQ(updated.status, 0) << updated.err;
  EXPECT_NE(updated.err.find("1 changed, 1 added, 4 left as they were"), std::string::npos) << updated.err;
  const std::string csv = RunTool({"-C", to.path(), "export", "--format=csv"}).out;
  EXPECT_NE(csv.find("\"@y\",,\"=changed\",\"@b_x005\"\r\n"), std::string::npos) << csv;
  EXPECT_NE(csv.find("neu,,new,\r\n"), std::string::npos) << csv;

  // Problems are named by the sheet's rows; nothing is written.
  files.Write("bad.xlsx", Workbook(InlineRow(1, {"verb", "flags"}) + InlineRow(7, {"gehen", "AZ"})));
  const TempFolder untouched;
  const auto bad = RunTool({"-C", untouched.path(), "import", files.File("bad.xlsx")});
  EXPECT_EQ(bad.status, 1);
  EXPECT_NE(bad.err.find("bad.xlsx:7: letters: \"AZ\""), std::string::npos) << bad.err;
  EXPECT_FALSE(untouched.Exists(editor::kVerbListFile));
  // A name ending in .xlsx that holds no workbook.
  files.Write("text.xlsx", "verb\ngehen\n");
  const auto text = RunTool({"-C", untouched.path(), "import", files.File("text.xlsx")});
  EXPECT_EQ(text.status, 1);
  EXPECT_NE(text.err.find("text.xlsx:1: not a readable xlsx workbook: not a zip archive"), std::string::npos)
      << text.err;
}

TEST(XlsxFormatTest, OnlyTheEntriesLayout) {
  const auto dump = RunTool({"export", "--format=xlsx", "--layout=dump"});
  EXPECT_EQ(dump.status, 2);
  EXPECT_NE(dump.err.find("xlsx has the entries layout only"), std::string::npos) << dump.err;
  EXPECT_NE(tools::Verbtool::HelpText().find("|csv|xlsx|"), std::string::npos);
}

// A workbook is not written to a terminal; to a file or a pipe it is.
TEST(XlsxFormatTest, RefusesATerminal) {
  const TempFolder folder;
  tools_test::WriteFiles(folder, Sample());
  int errors[2];
  ASSERT_EQ(::pipe(errors), 0);
  int terminal = -1;
  const pid_t child = ::forkpty(&terminal, nullptr, nullptr, nullptr);
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::dup2(errors[1], STDERR_FILENO);
    tools::Verbtool tool;
    const int status = tool.Run({"-C", folder.path(), "export", "--format=xlsx"}, std::cin, std::cout, std::cerr);
    std::cout.flush();
    ::_exit(status);
  }
  ::close(errors[1]);
  std::string shown, message;
  char buffer[4096];
  // Both read as they come, so that a child that writes to the terminal
  // after all is not left waiting for room.
  pollfd ends[2] = {{errors[0], POLLIN, 0}, {terminal, POLLIN, 0}};
  std::string* into[2] = {&message, &shown};
  for (int open = 2; open > 0 && ::poll(ends, 2, -1) > 0;) {
    for (int k = 0; k < 2; ++k) {
      if (ends[k].fd < 0 || ends[k].revents == 0) continue;
      const ssize_t n = ::read(ends[k].fd, buffer, sizeof buffer);
      if (n > 0) {
        into[k]->append(buffer, static_cast<std::size_t>(n));
      } else {
        ends[k].fd = -1;
        --open;
      }
    }
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ::close(errors[0]);
  ::close(terminal);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 2);
  EXPECT_NE(message.find("an xlsx workbook is no text for a terminal"), std::string::npos) << message;
  EXPECT_EQ(shown.find("PK"), std::string::npos);
}

}  // namespace
