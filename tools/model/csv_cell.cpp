#include "tools/model/csv_cell.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace tools {

char* QuoteCsvCell(char* start, char* end, bool quote) {
  // Most cells hold neither: two scans by the C library, the quotes
  // counted only where there are some.
  const auto size = static_cast<std::size_t>(end - start);
  const bool any_quote = std::memchr(start, '"', size) != nullptr;
  if (!any_quote && !quote && std::memchr(start, ',', size) == nullptr) return end;
  const auto quotes = any_quote ? static_cast<std::size_t>(std::count(start, end, '"')) : std::size_t{0};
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
