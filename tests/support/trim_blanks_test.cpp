/*
 * Checks from a table that TrimBlanks removes spaces and zero bytes, mixed or not, from the ends
 * only, and keeps tabs and line ends.
 */
#include "support/trim_blanks.h"

#include <gtest/gtest.h>

namespace support {
namespace {

TEST(TrimBlanksTest, SpacesAndZeroBytesAtTheEndsGo) {
  using namespace std::string_literals;
  struct Case {
    std::string in, out;
  };
  // The s suffix keeps embedded zero bytes, where a plain literal would stop.
  const Case cases[] = {
      {"", ""},
      {"     ", ""},
      {"\0\0\0"s, ""},
      {" \0 \0"s, ""},
      {"geh" + std::string(21, ' '), "geh"},
      {"geh" + std::string(21, '\0'), "geh"},
      {"  a b  ", "a b"},
      {"\ta", "\ta"},
      {"x", "x"},
      {"\r\nz\xFF", "\r\nz\xFF"},
      {"\0 mid\0dle \0"s, "mid\0dle"s},
  };
  for (const Case& c : cases) EXPECT_EQ(TrimBlanks(c.in), c.out) << c.in;
}

}  // namespace
}  // namespace support
