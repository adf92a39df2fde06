/*
 * Table checks, with no shared state, of the sign CompareText returns and of conversions between
 * code page 437 bytes and Unicode.
 */
#include "console/compare_text.h"

#include <gtest/gtest.h>

#include "console/code_page_437.h"

namespace console {
namespace {

TEST(CompareTextTest, UnsignedBytesFirstDifferenceAndPrefixRankFirst) {
  struct Case {
    std::string a, b;
    int sign;
  };
  const Case cases[] = {
      {"go", "gone", -1}, {"Go", "go", -1},   {" x", "apple", -1}, {"abc", "abc", 0},
      {"", "", 0},        {"a", "", 1},       {"\x84", "z", 1},    {std::string("a\0", 2), "a", 1},
      {"Z", "a", -1},     {"go ", "gone", -1},
  };
  for (const Case& c : cases) {
    // Reducing the result to -1, 0 or 1 leaves its size free.
    const int r = CompareText(c.a, c.b);
    EXPECT_EQ((r > 0) - (r < 0), c.sign) << c.a << " vs " << c.b;
  }
}

TEST(CodePage437Test, GlyphsRoundTripForTypeableBytes) {
  EXPECT_EQ(Cp437ToUnicode(0x84), U'ä');
  EXPECT_EQ(Cp437ToUnicode(0x18), U'↑');
  EXPECT_EQ(Cp437ToUnicode(0), U' ');
  EXPECT_EQ(Cp437ToUtf8(0xE1), "ß");
  // The loop starts at 32 because byte 0 also shows as a space, which maps back to 32.
  for (int b = 32; b < 256; ++b) EXPECT_EQ(UnicodeToCp437(Cp437ToUnicode(static_cast<uint8_t>(b))), b) << b;
  EXPECT_EQ(UnicodeToCp437(U'€'), -1);
}

}  // namespace
}  // namespace console
