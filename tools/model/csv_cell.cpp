#include "tools/model/csv_cell.h"

#include <cstddef>

namespace tools {

char* QuoteCsvCell(char* start, char* end, bool quote) {
  std::size_t quotes = 0;
  bool comma = false;
  for (const char* c = start; c < end; ++c) {
    quotes += *c == '"';
    comma |= *c == ',';
  }
  if (quotes == 0 && !comma && !quote) return end;
  // From the back, so that nothing is overwritten before it is moved.
  char* to = end + quotes + 2;
  char* const quoted_end = to;
  *--to = '"';
  for (const char* from = end; from > start;) {
    const char c = *--from;
    *--to = c;
    if (c == '"') *--to = '"';
  }
  *--to = '"';
  return quoted_end;
}

}  // namespace tools
