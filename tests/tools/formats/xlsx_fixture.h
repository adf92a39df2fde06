/*
 * Builds the bytes of an xlsx workbook from snippets of sheet XML, so that a test states only the
 * rows it is about. Row XML, by hand or from InlineRow, goes into WorkbookParts, which wraps it in
 * the package's parts, and Zipped packs those into an archive; Workbook does both steps at once. A
 * test that needs a broken workbook changes the part list between the two steps. Text is put into
 * the XML as it stands, so callers must pass it already escaped.
 */
#pragma once
// Small xlsx workbooks made in a test: a zip of the parts named, written
// with minizip, and the parts a workbook of one sheet needs around the
// sheet's and the shared strings' XML.
#include <zip.h>

#include <string>
#include <utility>
#include <vector>

#include "common/temp_folder.h"

namespace tools_test {

using ZipMembers = std::vector<std::pair<std::string, std::string>>;

// Goes through a file in a temporary folder, since minizip writes to a path here, and gives back
// that file's bytes. The result is empty when the archive cannot be created.
inline std::string Zipped(const ZipMembers& members) {
  const testing_support::TempFolder folder;
  const std::string path = folder.File("made.zip");
  zipFile zip = zipOpen64(path.c_str(), APPEND_STATUS_CREATE);
  if (zip == nullptr) return {};
  for (const auto& [name, bytes] : members) {
    zipOpenNewFileInZip(zip, name.c_str(), nullptr, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED, Z_DEFAULT_COMPRESSION);
    zipWriteInFileInZip(zip, bytes.data(), static_cast<unsigned>(bytes.size()));
    zipCloseFileInZip(zip);
  }
  // Must come before the read: closing writes the central directory, without which the file is no
  // complete zip.
  zipClose(zip, nullptr);
  return folder.Read("made.zip");
}

inline constexpr const char* kMainNamespace = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
inline constexpr const char* kRelationshipsNamespace =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships";

// `rows`: the XML inside <sheetData>; `strings`: the <si> items of the
// shared strings (no part for them when empty).
inline ZipMembers WorkbookParts(const std::string& rows, const std::string& strings = "") {
  const std::string package_type = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
  // The relationships list rId2 before rId1, so a reader that takes the first one listed, instead
  // of following the first sheet's r:id, ends up with the text "second sheet". Targets come in
  // both forms: relative to xl/ for the sheets, absolute for the shared strings.
  ZipMembers parts = {
      {"_rels/.rels", "<?xml version=\"1.0\"?><Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/"
                      "relationships\"><Relationship Id=\"rId1\" Type=\"" + package_type +
                          "officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>"},
      {"xl/workbook.xml", std::string("<?xml version=\"1.0\"?><workbook xmlns=\"") + kMainNamespace +
                              "\" xmlns:r=\"" + kRelationshipsNamespace +
                              "\"><sheets><sheet name=\"one\" sheetId=\"1\" r:id=\"rId1\"/>"
                              "<sheet name=\"two\" sheetId=\"2\" r:id=\"rId2\"/></sheets></workbook>"},
      {"xl/_rels/workbook.xml.rels",
       "<?xml version=\"1.0\"?><Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
       "<Relationship Id=\"rId2\" Type=\"" + package_type + "worksheet\" Target=\"worksheets/sheet2.xml\"/>"
       "<Relationship Id=\"rId1\" Type=\"" + package_type + "worksheet\" Target=\"worksheets/sheet1.xml\"/>"
       "<Relationship Id=\"rId3\" Type=\"" + package_type + "sharedStrings\" Target=\"/xl/sharedStrings.xml\"/>"
       "</Relationships>"},
      {"xl/worksheets/sheet1.xml",
       std::string("<?xml version=\"1.0\"?><worksheet xmlns=\"") + kMainNamespace + "\"><sheetData>" + rows +
           "</sheetData></worksheet>"},
      {"xl/worksheets/sheet2.xml", std::string("<worksheet xmlns=\"") + kMainNamespace +
                                       "\"><sheetData><row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>second "
                                       "sheet</t></is></c></row></sheetData></worksheet>"},
  };
  // The relationship rId3 is there even when this part is not, so a reader meets a shared strings
  // target that leads nowhere.
  if (!strings.empty())
    parts.emplace_back("xl/sharedStrings.xml",
                       std::string("<?xml version=\"1.0\"?><sst xmlns=\"") + kMainNamespace + "\">" + strings + "</sst>");
  return parts;
}

inline std::string Workbook(const std::string& rows, const std::string& strings = "") {
  return Zipped(WorkbookParts(rows, strings));
}

// A row of inline string cells from column A on.
inline std::string InlineRow(int number, const std::vector<std::string>& cells) {
  // Cells carry no reference, so their position alone gives the column. An empty text therefore
  // still writes a bare cell: {"", "x"} puts x in column B, not A.
  std::string row = "<row r=\"" + std::to_string(number) + "\">";
  for (const auto& cell : cells)
    row += cell.empty() ? std::string("<c/>") : "<c t=\"inlineStr\"><is><t>" + cell + "</t></is></c>";
  return row + "</row>";
}

}  // namespace tools_test
