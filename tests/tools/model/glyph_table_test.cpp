#include "tools/model/glyph_table.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <random>
#include <string>
#include <vector>

#include "tools/model/escaped_text.h"
#include "tools/model/json_text.h"
#include "tools/model/reader_text.h"

namespace {

using tools::GlyphTable;

// The text a table gives `bytes`, one lookup per byte.
std::string ByteByByte(const GlyphTable& table, std::string_view bytes) {
  std::string text;
  for (const char c : bytes) text += table.Text(static_cast<uint8_t>(c));
  return text;
}

// Write's text, with a guard after the room it may use.
std::string Written(const GlyphTable& table, std::string_view bytes) {
  const std::size_t room = bytes.size() * GlyphTable::kRoomPerByte;
  std::string buffer(room + 16, '#');
  const char* end = table.Write(buffer.data(), bytes);
  EXPECT_EQ(buffer.substr(room), std::string(16, '#')) << "written past the room";
  return buffer.substr(0, static_cast<std::size_t>(end - buffer.data()));
}

// Texts of every length up to 40, at every alignment: all bytes, mostly
// plain ASCII with a rare other byte, and plain ASCII only.
std::vector<std::string> Texts() {
  std::mt19937 random(437);
  std::vector<std::string> texts;
  const std::string plain = "abc XYZ 019 ,.;:!?()[]{}'~`^_|/@#$%*+-=\"&<>\\";
  for (std::size_t size = 0; size <= 40; ++size) {
    for (int kind = 0; kind < 3; ++kind) {
      std::string text;
      for (std::size_t i = 0; i < size; ++i) {
        const auto roll = random() % 16;
        if (kind == 0 || (kind == 1 && roll == 0)) text.push_back(static_cast<char>(random() % 256));
        else text.push_back(plain[random() % plain.size()]);
      }
      texts.push_back(text);
    }
  }
  std::string every;
  for (int b = 0; b < 256; ++b) every.push_back(static_cast<char>(b));
  texts.push_back(every);
  return texts;
}

TEST(GlyphTableTest, WritesWhatEachByteStandsForAndNoMoreAndKnowsWhenThatIsTheBytes) {
  const tools::Cp437Codec codec;
  GlyphTable markup = tools::ReaderGlyphs(codec);
  markup.Replace('&', "&amp;").Replace('<', "&lt;").Replace('>', "&gt;").Replace('"', "&quot;");
  GlyphTable every_special(codec);  // more specials than a word test takes
  for (const char c : std::string("abcdef")) every_special.Replace(static_cast<uint8_t>(c), "[?]");
  const std::vector<std::pair<std::string, GlyphTable>> tables = {
      {"glyphs", GlyphTable(codec)},        {"tsv", tools::TsvGlyphs(codec)},
      {"json", tools::JsonGlyphs(codec)},   {"reader", tools::ReaderGlyphs(codec)},
      {"markup", markup},                   {"six specials", every_special},
  };
  for (const auto& [name, table] : tables) {
    for (const auto& text : Texts()) {
      // From every offset of a longer buffer: loads are unaligned.
      const std::string padded = "0123456" + text;
      for (std::size_t offset = 0; offset < 8; ++offset) {
        const std::string_view bytes = std::string_view(padded).substr(offset, text.size());
        const std::string by_byte = ByteByByte(table, bytes);
        ASSERT_EQ(Written(table, bytes), by_byte) << name << ", " << text.size() << " bytes";
        ASSERT_EQ(table.StandsForItself(bytes), by_byte == bytes) << name << ", " << text.size() << " bytes";
      }
    }
  }
}

TEST(GlyphTableTest, EachByteHasTheTextOfItsForm) {
  const tools::Cp437Codec codec;
  const GlyphTable tsv = tools::TsvGlyphs(codec);
  const GlyphTable json = tools::JsonGlyphs(codec);
  const GlyphTable reader = tools::ReaderGlyphs(codec);
  for (int b = 0; b < 256; ++b) {
    const auto byte = static_cast<uint8_t>(b);
    const std::string one(1, static_cast<char>(b));
    // The JSON string as nlohmann-json writes the glyph's text.
    std::string quoted(2 + GlyphTable::kRoomPerByte, '\0');
    quoted.resize(static_cast<std::size_t>(tools::WriteJsonString(quoted.data(), one, json) - quoted.data()));
    EXPECT_EQ(quoted, nlohmann::json(codec.ToUtf8(one)).dump()) << b;
    // In the middle of a field (an escape at the end is the field's own).
    EXPECT_EQ(tsv.Text(byte), tools::EncodeTsvText(one + "a", codec, tools::TrailingBlanks::kEscape).substr(0, tsv.Text(byte).size()))
        << b;
    EXPECT_EQ(reader.Text(byte), tools::ReaderText("a" + one + "a", codec).substr(1, reader.Text(byte).size())) << b;
  }
}

}  // namespace
