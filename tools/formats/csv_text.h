#pragma once
// Records and fields of RFC 4180 text: fields separated by commas, records
// by line ends; a field in double quotes may hold commas, quotes (doubled)
// and line ends.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace tools {

struct CsvRecord {
  std::size_t line = 0;  // the line the record starts on, from 1
  std::vector<std::string> fields;
};

struct CsvProblem {
  std::size_t line = 0;
  std::string message;
};

// The field as written between commas: in quotes when it holds a comma, a
// quote or a line end, as it is otherwise.
std::string QuoteCsvField(std::string_view field);

// Every record of `text`.  A line end is CR LF, LF or a lone CR.  Text after
// the closing quote of a field, and a quote left open at the end, are
// problems; a quote inside an unquoted field is taken as it is.
std::vector<CsvRecord> SplitCsv(std::string_view text, std::vector<CsvProblem>& problems);

}  // namespace tools
