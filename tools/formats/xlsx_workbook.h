#pragma once
// The first sheet of an xlsx workbook (Office Open XML, as LibreOffice,
// Excel and libxlsxwriter write it) read as rows of text: shared strings,
// inline strings and rich text runs as their text, a number, a date or a
// formula's result as the text the file stores for it, a missing cell as
// empty.  The zip is unpacked with minizip, the parts parsed with libxml2
// (through verbtool's module, XmlLibrary).
#include <cstddef>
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

struct XlsxRow {
  std::size_t number = 0;  // the row's number in the sheet, from 1
  // Up to the last cell that holds text.
  std::vector<std::string> cells;
  // Cells whose text is not to be taken: an error value (a formula that
  // failed), a shared string the workbook lacks.
  std::vector<XlsxProblem> problems;
};

// The largest part of the workbook inflated (and parsed whole); the sheet of
// the editor's largest dictionary is far smaller.
inline constexpr std::size_t kMostXlsxPartBytes = std::size_t{64} << 20;

// The rows of the workbook's first sheet that hold a cell, in the order the
// sheet gives them.  Throws XlsxError.
std::vector<XlsxRow> ReadXlsxFirstSheet(std::string_view bytes);

// "A" for column 0, "AB" for column 27.
std::string XlsxColumnName(std::size_t column);

}  // namespace tools
