// Bytes from the terminal in each charset, and bracketed pastes, as the
// decoder gives them to the host.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/input_charset.h"
#include "host/key_decoder.h"
#include "host/pc_key_codes.h"

namespace host {
namespace {

using Kind = DecodedInput::Kind;

DecodedInput Key(char32_t character) { return {Kind::kKey, *CharacterKey(character)}; }
DecodedInput Cp437(uint8_t byte) { return {Kind::kKey, console::CharKey(byte)}; }
const DecodedInput kNoKey{Kind::kNoKey, {}};
const DecodedInput kStart{Kind::kPasteStart, {}};
const DecodedInput kEnd{Kind::kPasteEnd, {}};

std::vector<DecodedInput> Keys(std::u32string_view text) {
  std::vector<DecodedInput> keys;
  for (const char32_t c : text) keys.push_back(Key(c));
  return keys;
}

std::vector<DecodedInput> Decode(const char* codeset, const std::vector<std::string>& reads) {
  KeyDecoder decoder(InputCharset::ForCodeset(codeset));
  std::vector<DecodedInput> input;
  for (const std::string& bytes : reads) decoder.Feed(bytes, input);
  if (decoder.pending()) decoder.Timeout(input);
  return input;
}

TEST(InputDecodingTest, TypedBytesInEachCharset) {
  struct Case {
    const char* codeset;
    std::vector<std::string> reads;
    std::vector<DecodedInput> keys;
  };
  const std::vector<DecodedInput> horen = {Key('h'), Cp437(148), Key('r'), Key('e'), Key('n')};
  const Case cases[] = {
      {"UTF-8", {"h\xC3\xB6ren"}, horen},
      {"UTF-8", {"h\xC3", "\xB6ren"}, horen},  // split between reads
      // No locale (C/POSIX): a UTF-8 terminal all the same.
      {"ANSI_X3.4-1968", {"h\xC3\xB6ren"}, horen},
      {"ANSI_X3.4-1968", {"\xF6"}, {kNoKey}},  // not UTF-8: no character
      {"", {"h\xC3\xB6ren"}, horen},                    // no charset named: UTF-8
      {"NO-SUCH-CHARSET", {"h\xC3\xB6ren"}, horen},     // one iconv does not know: UTF-8
      {"ISO-8859-1", {"h\xF6ren"}, horen},
      {"ISO-8859-1", {"\xE4\xDF\xDC"}, {Cp437(132), Cp437(225), Cp437(154)}},
      {"ISO-8859-1", {"\xC3\xB6"}, {kNoKey, kNoKey}},  // UTF-8 bytes: Ã and ¶, neither typable
      {"ISO-8859-15", {"\xA4\xE4"}, {kNoKey, Cp437(132)}},  // the euro sign, then ä
      {"ISO-8859-7", {"\xE1"}, {Cp437(224)}},                // Greek alpha
      {"EUC-JP", {"\xA6\xC1x"}, {Cp437(224), Key('x')}},    // a two-byte alpha
      {"EUC-JP", {"\xA4", "\xA2"}, {kNoKey}},                // hiragana a: one character, none in 437
      // Characters code page 437 lacks: the euro sign, l with stroke, en dash.
      {"UTF-8", {"\xE2\x82\xAC\xC5\x82\xE2\x80\x93"}, {kNoKey, kNoKey, kNoKey}},
      {"UTF-8", {"\xFF" "a"}, {kNoKey, Key('a')}},
      {"UTF-8", {"\xC3"}, {kNoKey}},  // half a character, then nothing
  };
  for (const Case& c : cases) {
    std::string shown;
    for (const std::string& r : c.reads) shown += "[" + r + "]";
    EXPECT_EQ(Decode(c.codeset, c.reads), c.keys) << c.codeset << " " << shown;
  }
}

TEST(InputDecodingTest, ALatinOneByteBesideAnAltKey) {
  // Esc then a letter is Alt with it in every charset; the umlaut after it
  // is a key of its own.
  const std::vector<DecodedInput> keys = Decode("ISO-8859-1", {"\x1b" "c\xE4"});
  ASSERT_EQ(keys.size(), 2u);
  EXPECT_EQ(keys[0], (DecodedInput{Kind::kKey, *AltKey('c')}));
  EXPECT_EQ(keys[1], Cp437(132));
}

TEST(InputDecodingTest, BracketedPastes) {
  struct Case {
    const char* what;
    const char* codeset;
    std::vector<std::string> reads;
    std::vector<DecodedInput> input;
  };
  auto with = [](std::vector<DecodedInput> front, const std::vector<DecodedInput>& back) {
    front.insert(front.end(), back.begin(), back.end());
    return front;
  };
  const Case cases[] = {
      {"plain text", "UTF-8", {"\x1b[200~ab\x1b[201~"}, with(with({kStart}, Keys(U"ab")), {kEnd})},
      {"line breaks are blanks, CR LF one", "UTF-8", {"\x1b[200~a\r\nb\nc\rd\x1b[201~"},
       with(with({kStart}, Keys(U"a b c d")), {kEnd})},
      {"line breaks at the end are dropped", "UTF-8", {"\x1b[200~ab\r\n\r\n\x1b[201~"},
       with(with({kStart}, Keys(U"ab")), {kEnd})},
      {"a tab is a blank, other controls are dropped", "UTF-8", {"\x1b[200~a\tb\x1b\x01\x7f" "c\x1b[201~"},
       with(with({kStart}, Keys(U"a bc")), {kEnd})},
      {"Esc, Enter and q in a paste are text or nothing", "UTF-8", {"\x1b[200~\x1bq\r\x1b[201~"},
       with(with({kStart}, Keys(U"q")), {kEnd})},
      {"marks split between reads", "UTF-8", {"\x1b[20", "0~h\xC3", "\xB6r\r", "\nx\x1b[2", "01~y"},
       with(with({kStart}, {Key('h'), Cp437(148), Key('r'), Key(' '), Key('x')}), {kEnd, Key('y')})},
      {"a Latin-1 paste", "ISO-8859-1", {"\x1b[200~h\xF6r\x1b[201~"},
       {kStart, Key('h'), Cp437(148), Key('r'), kEnd}},
      {"a character without a PC key", "UTF-8", {"\x1b[200~\xE2\x82\xAC" "1\x1b[201~"},
       {kStart, kNoKey, Key('1'), kEnd}},
      {"keys typed before and after", "UTF-8", {"a\x1b[200~b\x1b[201~\x1b[A"},
       {Key('a'), kStart, Key('b'), kEnd, {Kind::kKey, *NamedKeyCode(NamedKey::kUp)}}},
  };
  for (const Case& c : cases) EXPECT_EQ(Decode(c.codeset, c.reads), c.input) << c.what;
}

TEST(InputDecodingTest, APasteNeverTimesOut) {
  KeyDecoder decoder(InputCharset::Utf8());
  std::vector<DecodedInput> input;
  decoder.Feed("\x1b[200~ab\x1b", input);
  EXPECT_TRUE(decoder.in_paste());
  EXPECT_FALSE(decoder.pending());  // nothing to time out: the rest comes when it comes
  decoder.Timeout(input);
  decoder.Feed("[201~q", input);
  EXPECT_EQ(input, (std::vector<DecodedInput>{kStart, Key('a'), Key('b'), kEnd, Key('q')}));
  EXPECT_FALSE(decoder.in_paste());
}

}  // namespace
}  // namespace host
