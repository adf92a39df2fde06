/*
 * Runs bytes through the TSV encoder and its text back through the decoder, then feeds the decoder
 * text it must refuse.
 */
#include "tools/model/escaped_text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using tools::DecodeTsvText;
using tools::EncodeTsvText;
using tools::TrailingBlanks;

TEST(TsvTextTest, EncodesWhatALineCannotHold) {
  const tools::Cp437Codec codec;
  struct Case {
    std::string bytes;
    TrailingBlanks trailing;
    std::string text;
    std::string back;  // what the text reads back as
  };
  // With kEscape only the last of the trailing blanks is escaped: "gehen" and three blanks become
  // two blanks and \x20, which read back as three. kDrop removes blanks but keeps a trailing zero
  // byte.
  const Case cases[] = {
      {"gehen   ", TrailingBlanks::kDrop, "gehen", "gehen"},
      {"gehen   ", TrailingBlanks::kEscape, "gehen  \\x20", "gehen   "},
      {std::string("a\0b\0", 4), TrailingBlanks::kDrop, "a\\0b\\0", std::string("a\0b\0", 4)},
      {"a\\b", TrailingBlanks::kDrop, "a\\\\b", "a\\b"},
      {"x\xFF", TrailingBlanks::kEscape, "x\\xFF", "x\xFF"},
      // Tab, line feed and carriage return as glyphs, never raw.
      {"\t\n\r", TrailingBlanks::kEscape, "\xE2\x97\x8B\xE2\x97\x99\xE2\x99\xAA", "\t\n\r"},
      {"\x84", TrailingBlanks::kDrop, "\xC3\xA4", "\x84"},  // ä
      {"    ", TrailingBlanks::kDrop, "", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(EncodeTsvText(c.bytes, codec, c.trailing), c.text);
    std::string error;
    EXPECT_EQ(DecodeTsvText(c.text, codec, error), c.back) << error;
  }
}

TEST(TsvTextTest, RejectsBadEscapesAndText) {
  const tools::Cp437Codec codec;
  // The last two are not escapes: \xFF is not valid UTF-8, and the euro sign is valid but has no
  // place in code page 437.
  for (const std::string text : {"a\\", "\\q", "\\x4", "\\xG0", "\\t", "\xFF", "\xE2\x82\xAC"}) {
    std::string error;
    EXPECT_FALSE(DecodeTsvText(text, codec, error).has_value()) << text;
    EXPECT_FALSE(error.empty()) << text;
  }
  std::string error;
  // Lower-case hex digits are read too, though the encoder writes upper case.
  EXPECT_EQ(DecodeTsvText("\\x41\\xff\\\\\\0", codec, error), std::string("A\xFF\\\0", 4));
}

}  // namespace
