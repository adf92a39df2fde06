#include "tools/model/cp437_codec.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "console/code_page_437.h"

namespace {

using tools::Cp437Codec;

TEST(Cp437CodecTest, EveryByteHasOneCharacterThatReadsBackAsIt) {
  const Cp437Codec codec;
  std::set<char32_t> seen;
  for (int b = 0; b < 256; ++b) {
    const auto byte = static_cast<uint8_t>(b);
    const char32_t c = codec.CodePoint(byte);
    EXPECT_TRUE(seen.insert(c).second) << "byte " << b << " shares its character";
    ASSERT_TRUE(codec.Byte(c).has_value()) << "byte " << b;
    EXPECT_EQ(*codec.Byte(c), byte) << "byte " << b;
    // The glyph shown on the console, except for byte 0 whose blank would
    // collide with byte 32.
    if (b != 0) {
      EXPECT_EQ(c, console::Cp437ToUnicode(byte)) << "byte " << b;
    }
  }
}

TEST(Cp437CodecTest, ControlCodePointsStandForTheirBytes) {
  const Cp437Codec codec;
  for (char32_t c : {U'\0', U'\t', U'\n', U'\x1B', U'\x7F'}) EXPECT_EQ(codec.Byte(c), static_cast<uint8_t>(c)) << static_cast<uint32_t>(c);
  EXPECT_EQ(codec.Byte(U'\u00E4'), 132);  // ä
  EXPECT_EQ(codec.Byte(U'\u00DF'), 225);  // ß
  EXPECT_FALSE(codec.Byte(U'\u20AC').has_value());  // the euro sign has no byte
  EXPECT_FALSE(codec.Byte(U'\U0001F600').has_value());
}

TEST(Cp437CodecTest, FromUtf8RejectsMalformedText) {
  const Cp437Codec codec;
  struct Case {
    std::string text;
    bool valid;
  };
  const Case cases[] = {
      {"gr\xC3\xBC\xC3\x9F" "en", true},  // grüßen
      {"\xC3", false},                    // cut short
      {"\xC0\xAF", false},                // overlong
      {"\xED\xA0\x80", false},            // a surrogate
      {"\xF4\x90\x80\x80", false},        // past U+10FFFF
      {"\x80", false},                    // a lone continuation byte
      {"\xE2\x82\xAC", false},            // valid UTF-8, but no byte for the euro sign
  };
  for (const auto& c : cases) {
    std::string error;
    const auto bytes = codec.FromUtf8(c.text, error);
    EXPECT_EQ(bytes.has_value(), c.valid) << c.text;
    if (!c.valid) {
      EXPECT_FALSE(error.empty());
    }
  }
  std::string error;
  EXPECT_EQ(codec.FromUtf8("gr\xC3\xBC\xC3\x9F" "en", error), std::string("gr\x81\xE1" "en"));
}

}  // namespace
