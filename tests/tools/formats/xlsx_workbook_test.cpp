// Reading the first sheet of an xlsx workbook: the kinds of cells that
// spreadsheets write, and workbooks that are broken or not workbooks.
#include "tools/formats/xlsx_workbook.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/tools/formats/xlsx_fixture.h"

namespace {

using tools::ReadXlsxFirstSheet;
using tools::XlsxError;
using tools_test::Workbook;
using tools_test::WorkbookParts;
using tools_test::Zipped;

// Row number, then its cells joined by "|".
std::vector<std::string> Rows(const std::string& bytes) {
  std::vector<std::string> rows;
  for (const auto& row : ReadXlsxFirstSheet(bytes)) {
    std::string text = std::to_string(row.number) + ":";
    std::size_t at = 0;
    for (const auto& cell : row.cells) {
      for (; at < cell.column; ++at) text += "|";
      text += cell.text;
    }
    for (const auto& problem : row.problems) text += " !" + tools::XlsxColumnName(problem.column) + " " + problem.message;
    rows.push_back(text);
  }
  return rows;
}

struct CellCase {
  const char* name;
  std::string rows;     // inside <sheetData>
  std::string strings;  // <si> items
  std::vector<std::string> expected;
};

class XlsxCellTest : public testing::TestWithParam<CellCase> {};

TEST_P(XlsxCellTest, ReadsTheTextAsTheSpreadsheetShowsIt) {
  EXPECT_EQ(Rows(Workbook(GetParam().rows, GetParam().strings)), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cells, XlsxCellTest,
    testing::Values(
        CellCase{"SharedStrings",
                 "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>1</v></c><c r=\"B1\" t=\"s\"><v>0</v></c></row>",
                 "<si><t>zero</t></si><si><t xml:space=\"preserve\"> + Dativ </t></si>",
                 {"1: + Dativ |zero"}},
        // Runs of rich text joined, the phonetic guide and the run
        // properties left out.
        CellCase{"RichTextRuns", "<row r=\"2\"><c r=\"A2\" t=\"s\"><v>0</v></c></row>",
                 "<si><r><rPr><b/></rPr><t>ab</t></r><r><t xml:space=\"preserve\">gie&#223;en </t></r>"
                 "<rPh sb=\"0\" eb=\"1\"><t>guide</t></rPh></si>",
                 {"2:abgießen "}},
        CellCase{"InlineStrings",
                 "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>=x</t></is></c>"
                 "<c r=\"B1\" t=\"inlineStr\"><is><r><t>@</t></r><r><t>y</t></r></is></c></row>",
                 "",
                 {"1:=x|@y"}},
        // A verb typed as a number is its text; so is a formula's result,
        // a boolean, a date cell's text.
        CellCase{"NumbersFormulasBooleans",
                 "<row r=\"1\"><c r=\"A1\"><v>1</v></c><c r=\"B1\" t=\"n\"><v>2.5</v></c>"
                 "<c r=\"C1\"><f>1+1</f><v>2</v></c><c r=\"D1\" t=\"str\"><f>A1&amp;\"x\"</f><v>1x</v></c>"
                 "<c r=\"E1\" t=\"b\"><v>1</v></c><c r=\"F1\" t=\"d\"><v>2026-12-26</v></c></row>",
                 "",
                 {"1:1|2.5|2|1x|TRUE|2026-12-26"}},
        // Cells left out, by their references; rows left out and rows of
        // no text skipped; cells after the last text dropped.
        CellCase{"MissingCellsAndRows",
                 "<row r=\"3\"><c r=\"B3\" t=\"inlineStr\"><is><t>b</t></is></c>"
                 "<c r=\"D3\" t=\"inlineStr\"><is><t>d</t></is></c><c r=\"F3\" s=\"1\"/></row>"
                 "<row r=\"4\"><c r=\"A4\" s=\"2\"/></row><row r=\"7\"/>"
                 "<row r=\"9\"><c r=\"AA9\" t=\"inlineStr\"><is><t>far</t></is></c></row>",
                 "",
                 {"3:|b||d", "9:" + std::string(26, '|') + "far"}},
        // Without references each row and cell follows the one before.
        CellCase{"NoReferences",
                 "<row><c t=\"inlineStr\"><is><t>a</t></is></c><c/><c t=\"inlineStr\"><is><t>c</t></is></c></row>"
                 "<row><c><v>7</v></c></row>",
                 "",
                 {"1:a||c", "2:7"}},
        // Office text escapes: a control character, and the underscore of a
        // literal _x0041_.
        CellCase{"OfficeEscapes", "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\" t=\"s\"><v>1</v></c></row>",
                 "<si><t>a_x000A_b</t></si><si><t>_x005F_x0041_ _x0041_ _xZZZZ_ _x12</t></si>",
                 {"1:a\nb|_x0041_ A _xZZZZ_ _x12"}},
        // Cells whose text is not to be taken are named, not read.
        CellCase{"ErrorsAndMissingStrings",
                 "<row r=\"1\"><c r=\"A1\" t=\"e\"><f>x()</f><v>#NAME?</v></c>"
                 "<c r=\"C1\" t=\"s\"><v>5</v></c><c r=\"D1\" t=\"s\"><v>99999999999</v></c></row>",
                 "<si><t>only</t></si>",
                 {"1: !A the cell shows the error \"#NAME?\" of a formula !C the shared string \"5\", which the "
                  "workbook lacks !D the shared string \"99999999999\", which the workbook lacks"}}),
    [](const testing::TestParamInfo<CellCase>& param) { return std::string(param.param.name); });

struct BrokenCase {
  const char* name;
  std::string bytes;
  std::string message;  // a part of what the error says
};

class XlsxBrokenTest : public testing::TestWithParam<BrokenCase> {};

TEST_P(XlsxBrokenTest, IsAnErrorThatSaysWhy) {
  try {
    ReadXlsxFirstSheet(GetParam().bytes);
    FAIL() << "read without an error";
  } catch (const XlsxError& error) {
    EXPECT_NE(std::string(error.what()).find(GetParam().message), std::string::npos) << error.what();
  }
}

// The zip with member `name` claiming `size` bytes unpacked, in its local
// and its central header alike.
std::string ClaimingSize(std::string zip, const std::string& name, uint32_t size) {
  auto patch = [&](std::size_t at) {
    for (int k = 0; k < 4; ++k) zip[at + static_cast<std::size_t>(k)] = static_cast<char>((size >> (8 * k)) & 0xFF);
  };
  auto u16 = [&](std::size_t at) {
    return static_cast<std::size_t>(static_cast<unsigned char>(zip[at])) |
           static_cast<std::size_t>(static_cast<unsigned char>(zip[at + 1])) << 8;
  };
  for (std::size_t at = 0; at + 46 <= zip.size(); ++at) {
    if (zip.compare(at, 4, "PK\x03\x04") == 0 && zip.compare(at + 30, name.size(), name) == 0 &&
        u16(at + 26) == name.size())
      patch(at + 22);
    if (zip.compare(at, 4, "PK\x01\x02") == 0 && zip.compare(at + 46, name.size(), name) == 0 &&
        u16(at + 28) == name.size())
      patch(at + 24);
  }
  return zip;
}

// The zip with the compressed bytes of member `name` overwritten.
std::string Damaged(std::string zip, const std::string& name) {
  const std::size_t header = zip.find(std::string("PK\x03\x04", 4));
  for (std::size_t at = header; at != std::string::npos; at = zip.find(std::string("PK\x03\x04", 4), at + 1)) {
    if (zip.compare(at + 30, name.size(), name) != 0) continue;
    for (std::size_t k = at + 30 + name.size() + 2; k < at + 30 + name.size() + 40 && k < zip.size(); ++k)
      zip[k] = '\xFF';
    break;
  }
  return zip;
}

tools_test::ZipMembers Without(tools_test::ZipMembers parts, const std::string& name) {
  std::erase_if(parts, [&](const auto& part) { return part.first == name; });
  return parts;
}

tools_test::ZipMembers With(tools_test::ZipMembers parts, const std::string& name, const std::string& bytes) {
  for (auto& part : parts)
    if (part.first == name) part.second = bytes;
  return parts;
}

// One shared string shown by `cells` cells.
std::string ManyCellsOf(const std::string& text, int cells) {
  std::string rows;
  for (int r = 1; r <= cells; ++r) rows += "<row r=\"" + std::to_string(r) + "\"><c t=\"s\"><v>0</v></c></row>";
  return Workbook(rows, "<si><t>" + text + "</t></si>");
}

const std::string kRow = "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>verb</t></is></c></row>";

INSTANTIATE_TEST_SUITE_P(
    Workbooks, XlsxBrokenTest,
    testing::Values(
        BrokenCase{"NotAZip", "PK\x03\x04 but nothing after", "not a zip archive"},
        BrokenCase{"Empty", "", "not a zip archive"},
        BrokenCase{"NoWorkbook", Zipped({{"hello.txt", "hi"}}), "no workbook (xl/workbook.xml)"},
        BrokenCase{"OpenDocument",
                   Zipped({{"mimetype", "application/vnd.oasis.opendocument.spreadsheet"}, {"content.xml", "<x/>"}}),
                   "an OpenDocument file"},
        BrokenCase{"NoSheet",
                   Zipped(With(WorkbookParts(kRow), "xl/workbook.xml",
                               "<workbook xmlns=\"" + std::string(tools_test::kMainNamespace) + "\"><sheets/></workbook>")),
                   "has no sheet"},
        BrokenCase{"SheetPartMissing", Zipped(Without(WorkbookParts(kRow), "xl/worksheets/sheet1.xml")),
                   "no first sheet (xl/worksheets/sheet1.xml)"},
        BrokenCase{"SheetRelationshipMissing",
                   Zipped(With(WorkbookParts(kRow), "xl/_rels/workbook.xml.rels",
                               "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\"/>")),
                   "names the relationship \"rId1\", which the workbook lacks"},
        BrokenCase{"BrokenXml",
                   Zipped(With(WorkbookParts(kRow), "xl/worksheets/sheet1.xml", "<worksheet><sheetData><row>")),
                   "\"xl/worksheets/sheet1.xml\" in the workbook is not well-formed XML"},
        BrokenCase{"DocumentType",
                   Zipped(With(WorkbookParts(kRow), "xl/worksheets/sheet1.xml",
                               "<!DOCTYPE worksheet [<!ENTITY e \"boom\">]><worksheet><sheetData/></worksheet>")),
                   "declares a document type"},
        BrokenCase{"NotAWorksheet", Zipped(With(WorkbookParts(kRow), "xl/worksheets/sheet1.xml", "<html/>")),
                   "is no worksheet"},
        BrokenCase{"BadCellReference", Workbook("<row r=\"1\"><c r=\"1A\"><v>1</v></c></row>"),
                   "the cell reference \"1A\" in row 1"},
        BrokenCase{"ColumnPastTheSheet", Workbook("<row r=\"1\"><c r=\"XFE1\"><v>1</v></c></row>"),
                   "the cell reference \"XFE1\""},
        BrokenCase{"CellsOutOfOrder", Workbook("<row r=\"1\"><c r=\"B1\"><v>1</v></c><c r=\"A1\"><v>2</v></c></row>"),
                   "the cells of row 1 of \"xl/worksheets/sheet1.xml\" are out of order"},
        BrokenCase{"CellTwice", Workbook("<row r=\"1\"><c r=\"A1\"><v>1</v></c><c r=\"A1\"><v>2</v></c></row>"),
                   "are out of order"},
        // A shared string is held once in the workbook but once for every
        // cell that shows it: their text together is capped.
        BrokenCase{"SharedStringInManyCells", ManyCellsOf(std::string(std::size_t{1} << 20, 'x'), 257),
                   "hold more than 256 MiB of text"},
        BrokenCase{"RowZero", Workbook("<row r=\"0\"><c><v>1</v></c></row>"), "a row numbered \"0\""},
        BrokenCase{"RowPastTheSheet", Workbook("<row r=\"1048577\"><c><v>1</v></c></row>"), "a row numbered"},
        // A part larger than the cap is refused by the size it claims; one
        // that claims less is inflated no further than its claim, and then
        // fails its checksum.
        BrokenCase{"HugePart",
                   Zipped(With(WorkbookParts(kRow), "xl/worksheets/sheet1.xml",
                               std::string(tools::kMostXlsxPartBytes + 1, ' '))),
                   "unpacks to more than 64 MiB"},
        BrokenCase{"HugePartClaimingLess",
                   ClaimingSize(Zipped(With(WorkbookParts(kRow), "xl/worksheets/sheet1.xml",
                                            std::string(tools::kMostXlsxPartBytes + 1, ' '))),
                                "xl/worksheets/sheet1.xml", 100),
                   "\"xl/worksheets/sheet1.xml\" in the archive fails its checksum"},
        BrokenCase{"DamagedData", Damaged(Zipped(WorkbookParts(kRow)), "xl/worksheets/sheet1.xml"),
                   "\"xl/worksheets/sheet1.xml\" in the archive"}),
    [](const testing::TestParamInfo<BrokenCase>& param) { return std::string(param.param.name); });

// What LibreOffice 7.4 wrote from a CSV file: the columns in another order,
// a verb it took for a number, a formula, a boolean, a blank row, cells
// left out.
TEST(XlsxWorkbookTest, ReadsWhatLibreOfficeWrote) {
  std::ifstream in(std::string(VERBED_SOURCE_DIR) + "/tests/tools/data/libreoffice-7.4.xlsx", std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_FALSE(bytes.empty());
  EXPECT_EQ(Rows(bytes), (std::vector<std::string>{"1:definition|verb|note|flags", "2:to see|sehen|Prät.|AB", "3:|1",
                                                   "5:to change|ändern|2", "6:2.5|gehen|TRUE|K"}));
}

}  // namespace
