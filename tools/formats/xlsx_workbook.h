#pragma once
// The first sheet of an xlsx workbook (Office Open XML, as LibreOffice,
// Excel and libxlsxwriter write it) read as rows of text: shared strings,
// inline strings and rich text runs as their text, a number, a date or a
// formula's result as the text the file stores for it, a missing cell as
// empty.  The zip is unpacked with minizip, the parts parsed with libxml2
// (through verbtool's module, XmlLibrary).
#include <cstddef>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace tools {

// The workbook cannot be read; the message says why.
class XlsxError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct XlsxProblem {
  std::size_t column = 0;  // 0-based
  std::string message;
};

struct XlsxCell {
  std::size_t column = 0;  // 0-based
  std::string text;
};

struct XlsxRow {
  std::size_t number = 0;  // the row's number in the sheet, from 1
  // The cells that hold text, left to right: a sheet may place one far to
  // the right, so the columns between are not held.
  std::vector<XlsxCell> cells;
  // Cells whose text is not to be taken: an error value (a formula that
  // failed), a shared string the workbook lacks.
  std::vector<XlsxProblem> problems;
};

// The largest part of the workbook inflated (and parsed whole), and the most
// text its cells may hold together (a shared string is held once in the
// workbook but once per cell here); the sheet of the editor's largest
// dictionary is far smaller.
inline constexpr std::size_t kMostXlsxPartBytes = std::size_t{64} << 20;
inline constexpr std::size_t kMostXlsxTextBytes = std::size_t{256} << 20;

// The rows of the workbook's first sheet that hold a cell, in the order the
// sheet gives them.  Throws XlsxError.
std::vector<XlsxRow> ReadXlsxFirstSheet(std::string_view bytes);

// "A" for column 0, "AB" for column 27.
std::string XlsxColumnName(std::size_t column);

// The cells of `row` from column 0 on, at most `most` of them (an empty
// string for a column with no text); nullopt when a cell lies further right.
std::optional<std::vector<std::string>> XlsxFields(const XlsxRow& row, std::size_t most);

}  // namespace tools
