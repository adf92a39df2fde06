/*
 * Splits CSV text into records in one forward pass, and quotes single fields for writing. SplitCsv
 * and its line-end helper share one position and one line counter, which is how records and
 * problems get their line numbers. Bad quoting is reported in the problems list but its text is
 * kept, and reading goes on to the end.
 */
#include "tools/formats/csv_text.h"

namespace tools {

std::string QuoteCsvField(std::string_view field) {
  if (field.find_first_of(",\"\r\n") == std::string_view::npos) return std::string(field);
  std::string out;
  out.reserve(field.size() + 2);
  out.push_back('"');
  for (const char c : field) {
    if (c == '"') out.push_back('"');
    out.push_back(c);
  }
  out.push_back('"');
  return out;
}

std::vector<CsvRecord> SplitCsv(std::string_view text, std::vector<CsvProblem>& problems) {
  std::vector<CsvRecord> records;
  std::size_t pos = 0;
  std::size_t line = 1;
  // Moves past a line end at `pos` when there is one.
  auto take_line_end = [&]() {
    if (pos < text.size() && text[pos] == '\r') {
      ++pos;
      if (pos < text.size() && text[pos] == '\n') ++pos;
      ++line;
      return true;
    }
    if (pos < text.size() && text[pos] == '\n') {
      ++pos;
      ++line;
      return true;
    }
    return false;
  };
  // A line end closes a record and opens none: "a\n" gives one record, while a blank line gives a
  // record with one empty field.
  while (pos < text.size()) {
    CsvRecord record;
    record.line = line;
    // A comma leads to another turn even at the end of the text, so "a," gives two fields, the
    // second empty.
    for (;;) {  // one field per turn
      std::string field;
      if (pos < text.size() && text[pos] == '"') {
        const std::size_t opened_on = line;
        ++pos;
        bool closed = false;
        while (pos < text.size()) {
          const char c = text[pos];
          if (c == '"') {
            if (pos + 1 < text.size() && text[pos + 1] == '"') {
              field.push_back('"');
              pos += 2;
              continue;
            }
            ++pos;
            closed = true;
            break;
          }
          // CR LF inside quotes counts as one line, at the LF; a CR counts only when no LF
          // follows.
          if (c == '\n' || (c == '\r' && (pos + 1 >= text.size() || text[pos + 1] != '\n'))) ++line;
          field.push_back(c);
          ++pos;
        }
        if (!closed) {
          problems.push_back({opened_on, "a quoted field is not closed before the end of the file"});
        } else if (pos < text.size() && text[pos] != ',' && text[pos] != '\r' && text[pos] != '\n') {
          problems.push_back({line, "text after the closing quote of a field (write \"\" for a quote)"});
          // The stray text joins the field up to the next separator: "ab"c is read as abc.
          while (pos < text.size() && text[pos] != ',' && text[pos] != '\r' && text[pos] != '\n')
            field.push_back(text[pos++]);
        }
      } else {
        const std::size_t end = text.find_first_of(",\r\n", pos);
        const std::size_t stop = end == std::string_view::npos ? text.size() : end;
        field.assign(text.substr(pos, stop - pos));
        pos = stop;
      }
      record.fields.push_back(std::move(field));
      if (pos < text.size() && text[pos] == ',') {
        ++pos;
        continue;
      }
      take_line_end();
      break;
    }
    records.push_back(std::move(record));
  }
  return records;
}

}  // namespace tools
