/*
 * Feeds a KeyDecoder the bytes a terminal would send and compares the characters and scan codes
 * that come out. Feed appends the keys it can settle to the caller's list and holds back bytes
 * that may still grow into something longer; pending() tells whether any are held, and Timeout
 * settles them. Tables give the expected keys, some for a decoder with its own grammar alone, some
 * for one first loaded with a terminal's terminfo sequences. Later tests cover what depends on
 * time or history: split reads, delays and sequences added after keys were decoded.
 */
#include "host/key_decoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/terminfo_keys.h"

namespace host {
namespace {

using console::CharKey;
using console::ExtendedKey;
using console::PcKey;
using Keys = std::vector<PcKey>;

// Turns keys into text so that a failed comparison prints both sides readably: CharKey('a', 30)
// becomes "(97,30)". No keys give an empty string, so a missing or surplus key shows up as well.
std::string Show(const Keys& keys) {
  std::string text;
  for (const PcKey& k : keys) {
    text += '(';
    text += std::to_string(k.character);
    text += ',';
    text += std::to_string(k.scan);
    text += ')';
  }
  return text;
}

std::string Printable(const std::string& bytes) {
  std::string text;
  for (const char c : bytes) {
    // Where char is signed, a byte such as 0xC3 is negative and would compare as less than 32; as
    // unsigned it is 195 and is caught by the upper bound.
    const auto b = static_cast<unsigned char>(c);
    if (b == 0x1B) text += "ESC ";
    else if (b < 32 || b >= 127) text += "\\x" + std::to_string(b) + " ";
    else text += c;
  }
  return text;
}

// An empty name adds no sequences and leaves the decoder with its own grammar, which the common
// keys must also pass.
KeyDecoder DecoderFor(const std::string& term) {
  KeyDecoder decoder;
  if (!term.empty()) decoder.AddSequences(TerminfoKeysFor(term));
  return decoder;
}

// Bytes as one read; the keys must come without waiting for the timeout.
Keys Decode(KeyDecoder& decoder, const std::string& bytes) {
  // Feed appends, so the list starts empty here. Timeout is not called: a key the decoder is still
  // waiting on is missing from the result.
  Keys keys;
  decoder.Feed(bytes, keys);
  return keys;
}

// In the tables of these cases some literals are split, as in "\x1b" "a", because a hex escape
// takes in every hex digit that follows it and would swallow the a.
struct Case {
  // A std::string and not a char pointer, because one case is a single NUL byte, which a C string
  // would end at.
  std::string bytes;
  PcKey key;
};

// What any terminal sends for ordinary keys, control keys and Alt with a key.
const std::vector<Case> kCommonKeys = {
    {"a", CharKey('a', 30)},      {"A", CharKey('A', 30)},     {"1", CharKey('1', 2)},
    {"!", CharKey('!', 2)},       {" ", CharKey(' ', 57)},     {"/", CharKey('/', 53)},
    {"\r", CharKey(13, 28)},      {"\x7f", CharKey(8, 14)},    {"\b", CharKey(8, 14)},
    {"\t", CharKey(9, 15)},       {"\x03", CharKey(3, 46)},    {"\x1a", CharKey(26, 44)},
    {"\x13", CharKey(19, 31)},    {"\x11", CharKey(17, 16)},   {"\x01", CharKey(1, 30)},
    {"\n", CharKey(10, 36)},      {std::string(1, '\0'), ExtendedKey(3)},
    {"\xc3\xa4", CharKey(132)},   {"\xc3\xb6", CharKey(148)},  {"\xc3\xbc", CharKey(129)},
    {"\xc3\x9f", CharKey(225)},   {"\xc3\xa9", CharKey(130)},  {"\xc3\x84", CharKey(142)},
    {"\xe2\x96\x91", CharKey(176)},  // light shade
    {"\x1bq", ExtendedKey(16)},   {"\x1bp", ExtendedKey(25)},  {"\x1b" "a", ExtendedKey(30)},
    {"\x1bl", ExtendedKey(38)},   {"\x1bz", ExtendedKey(44)},  {"\x1bm", ExtendedKey(50)},
    {"\x1b" "c", ExtendedKey(46)}, {"\x1br", ExtendedKey(19)}, {"\x1bR", ExtendedKey(19)},
    {"\x1b" "1", ExtendedKey(120)}, {"\x1b" "9", ExtendedKey(128)}, {"\x1b" "0", ExtendedKey(129)},
    {"\x1b-", ExtendedKey(130)},  {"\x1b=", ExtendedKey(131)}, {"\x1b]", ExtendedKey(27)},
    {"\x1b;", ExtendedKey(39)},   {"\x1b'", ExtendedKey(40)},  {"\x1b`", ExtendedKey(41)},
    {"\x1b\\", ExtendedKey(43)},  {"\x1b,", ExtendedKey(51)},  {"\x1b.", ExtendedKey(52)},
    {"\x1b/", ExtendedKey(53)},   {"\x1b\x7f", ExtendedKey(14)}, {"\x1b\b", ExtendedKey(14)},
    {"\x1b\r", ExtendedKey(28)},
};

// What the terminals send for function, cursor and editing keys (in normal
// and in application cursor mode, where they differ).
struct TermCase {
  const char* term;
  const char* bytes;
  // A default PcKey stands for a sequence that must be swallowed without giving a key.
  PcKey key;
};
// In the xterm form the number before the final character is one more than a sum of 1 for Shift, 2
// for Alt, 4 for Ctrl and 8 for Meta. ESC [ 1;5D is 4, Ctrl-Left, code 115; ESC [ 1;6D adds Shift
// and stays 115. ESC [ 1;7A is Ctrl with Alt and gives 152, the Alt code, so Alt wins; ESC [ 1;9A
// is Meta and counts as Alt. The same bytes can mean different keys: ESC Tab is 15 on linux but
// 165 on xterm.
const std::vector<TermCase> kTerminalKeys = {
    {"xterm", "\x1bOP", ExtendedKey(59)},       {"xterm", "\x1bOS", ExtendedKey(62)},
    {"xterm", "\x1b[15~", ExtendedKey(63)},     {"xterm", "\x1b[21~", ExtendedKey(68)},
    {"xterm", "\x1b[23~", ExtendedKey(133)},    {"xterm", "\x1b[24~", ExtendedKey(134)},
    {"xterm", "\x1b[1;2P", ExtendedKey(84)},    {"xterm", "\x1b[1;5P", ExtendedKey(94)},
    {"xterm", "\x1b[1;3P", ExtendedKey(104)},   {"xterm", "\x1b[15;2~", ExtendedKey(88)},
    {"xterm", "\x1b[21;2~", ExtendedKey(93)},   {"xterm", "\x1b[21;5~", ExtendedKey(103)},
    {"xterm", "\x1b[21;3~", ExtendedKey(113)},  {"xterm", "\x1b[23;2~", ExtendedKey(135)},
    {"xterm", "\x1b[24;2~", ExtendedKey(136)},  {"xterm", "\x1b[23;5~", ExtendedKey(137)},
    {"xterm", "\x1b[24;5~", ExtendedKey(138)},  {"xterm", "\x1b[23;3~", ExtendedKey(139)},
    {"xterm", "\x1b[24;3~", ExtendedKey(140)},  {"xterm", "\x1b[A", ExtendedKey(72)},
    {"xterm", "\x1bOA", ExtendedKey(72)},       {"xterm", "\x1b[B", ExtendedKey(80)},
    {"xterm", "\x1b[C", ExtendedKey(77)},       {"xterm", "\x1bOD", ExtendedKey(75)},
    {"xterm", "\x1b[H", ExtendedKey(71)},       {"xterm", "\x1bOH", ExtendedKey(71)},
    {"xterm", "\x1b[F", ExtendedKey(79)},       {"xterm", "\x1bOF", ExtendedKey(79)},
    {"xterm", "\x1b[1;2A", ExtendedKey(72)},    {"xterm", "\x1b[1;5D", ExtendedKey(115)},
    {"xterm", "\x1b[1;5C", ExtendedKey(116)},   {"xterm", "\x1b[1;5A", ExtendedKey(141)},
    {"xterm", "\x1b[1;5B", ExtendedKey(145)},   {"xterm", "\x1b[1;5H", ExtendedKey(119)},
    {"xterm", "\x1b[1;5F", ExtendedKey(117)},   {"xterm", "\x1b[1;6D", ExtendedKey(115)},
    {"xterm", "\x1b[1;3A", ExtendedKey(152)},   {"xterm", "\x1b[1;3B", ExtendedKey(160)},
    {"xterm", "\x1b[1;3D", ExtendedKey(155)},   {"xterm", "\x1b[1;3C", ExtendedKey(157)},
    {"xterm", "\x1b[1;3H", ExtendedKey(151)},   {"xterm", "\x1b[1;3F", ExtendedKey(159)},
    {"xterm", "\x1b[1;9A", ExtendedKey(152)},   {"xterm", "\x1b[1;7A", ExtendedKey(152)},
    {"xterm", "\x1b[5~", ExtendedKey(73)},      {"xterm", "\x1b[6~", ExtendedKey(81)},
    {"xterm", "\x1b[5;5~", ExtendedKey(132)},   {"xterm", "\x1b[6;5~", ExtendedKey(118)},
    {"xterm", "\x1b[5;3~", ExtendedKey(153)},   {"xterm", "\x1b[6;3~", ExtendedKey(161)},
    {"xterm", "\x1b[2~", ExtendedKey(82)},      {"xterm", "\x1b[3~", ExtendedKey(83)},
    {"xterm", "\x1b[2;5~", ExtendedKey(146)},   {"xterm", "\x1b[3;5~", ExtendedKey(147)},
    {"xterm", "\x1b[2;3~", ExtendedKey(162)},   {"xterm", "\x1b[3;3~", ExtendedKey(163)},
    {"xterm", "\x1b[Z", ExtendedKey(15)},       {"xterm", "\x1bOM", CharKey(13, 28)},
    {"xterm", "\x1bOp", CharKey('0', 11)},      {"xterm", "\x1bOy", CharKey('9', 10)},
    {"xterm", "\x1bOk", CharKey('+', 13)},      {"xterm", "\x1bOn", CharKey('.', 52)},
    {"xterm", "\x1b[97;5u", CharKey(1, 30)},    {"xterm", "\x1b[13;3u", ExtendedKey(28)},
    {"xterm", "\x1b[27;5;113~", CharKey(17, 16)},
    {"tmux-256color", "\x1bOP", ExtendedKey(59)},  {"tmux-256color", "\x1b[1~", ExtendedKey(71)},
    {"tmux-256color", "\x1b[4~", ExtendedKey(79)},  {"tmux-256color", "\x1b[1;2P", ExtendedKey(84)},
    {"tmux-256color", "\x1b[1;5D", ExtendedKey(115)}, {"tmux-256color", "\x1b[3;5~", ExtendedKey(147)},
    {"tmux-256color", "\x1b[Z", ExtendedKey(15)},  {"tmux-256color", "\x1bOA", ExtendedKey(72)},
    {"screen-256color", "\x1bOP", ExtendedKey(59)}, {"screen-256color", "\x1b[1~", ExtendedKey(71)},
    {"screen-256color", "\x1b[4~", ExtendedKey(79)}, {"screen-256color", "\x1b[24~", ExtendedKey(134)},
    {"screen-256color", "\x1b[A", ExtendedKey(72)},
    {"linux", "\x1b[[A", ExtendedKey(59)},      {"linux", "\x1b[[B", ExtendedKey(60)},
    {"linux", "\x1b[[E", ExtendedKey(63)},      {"linux", "\x1b[17~", ExtendedKey(64)},
    {"linux", "\x1b[21~", ExtendedKey(68)},     {"linux", "\x1b[23~", ExtendedKey(133)},
    {"linux", "\x1b[25~", ExtendedKey(86)},     {"linux", "\x1b[34~", ExtendedKey(93)},
    {"linux", "\x1b[1~", ExtendedKey(71)},      {"linux", "\x1b[4~", ExtendedKey(79)},
    {"linux", "\x1b[A", ExtendedKey(72)},       {"linux", "\x1b[G", {}},  // keypad 5: no key
    {"linux", "\x1b\t", ExtendedKey(15)},       {"xterm", "\x1b\t", ExtendedKey(165)},
    {"rxvt-unicode", "\x1b[11~", ExtendedKey(59)}, {"rxvt-unicode", "\x1b[7~", ExtendedKey(71)},
    {"rxvt-unicode", "\x1b[8~", ExtendedKey(79)},  {"rxvt-unicode", "\x1bOd", ExtendedKey(115)},
    {"rxvt-unicode", "\x1bOa", ExtendedKey(141)},  {"rxvt-unicode", "\x1b[a", ExtendedKey(72)},
    {"rxvt-unicode", "\x1b[3^", ExtendedKey(147)}, {"rxvt-unicode", "\x1b[3$", ExtendedKey(83)},
    {"rxvt-unicode", "\x1b[11^", ExtendedKey(94)}, {"rxvt-unicode", "\x1b[7@", ExtendedKey(119)},
    {"rxvt-unicode", "\x1b\x1b[A", ExtendedKey(152)}, {"rxvt-unicode", "\x1b\x1b[11~", ExtendedKey(104)},
};

// One decoder takes all the keys of a terminal in turn, so state left behind by one key would
// spoil the next. The empty name shows that these keys need no terminfo, and the others that a
// terminal's sequences do not hide them.
TEST(KeyDecoderTest, OrdinaryControlAndAltKeysOnEveryTerminal) {
  for (const char* term : {"", "xterm", "tmux-256color", "screen-256color", "linux", "rxvt-unicode"}) {
    KeyDecoder decoder = DecoderFor(term);
    for (const Case& c : kCommonKeys) {
      EXPECT_EQ(Show(Decode(decoder, c.bytes)), Show({c.key})) << term << ": " << Printable(c.bytes);
      // Nothing may be held back here, or the key would reach the program after the delay instead
      // of at once.
      EXPECT_FALSE(decoder.pending()) << term << ": " << Printable(c.bytes);
    }
  }
}

TEST(KeyDecoderTest, EveryLetterWithCtrlAndWithAlt) {
  struct Row {
    std::string letters;
    // Scan codes rise by one along a row of the keyboard, so the first is enough: q is 16, and p,
    // nine places on, is 25.
    int first_scan;
  };
  KeyDecoder decoder;
  for (const Row& row : {Row{"qwertyuiop", 16}, Row{"asdfghjkl", 30}, Row{"zxcvbnm", 44}}) {
    for (std::size_t i = 0; i < row.letters.size(); ++i) {
      const char letter = row.letters[i];
      const auto scan = static_cast<uint8_t>(row.first_scan + static_cast<int>(i));
      // The control code is the letter's place in the alphabet, so c gives 3. For h, i and m this
      // is 8, 9 and 13, which are keys of their own.
      const auto control = static_cast<uint8_t>(letter - 'a' + 1);
      // Ctrl-H, Ctrl-I and Ctrl-M send what Backspace, Tab and Enter send.
      const PcKey ctrl = control == 8    ? CharKey(8, 14)
                         : control == 9  ? CharKey(9, 15)
                         : control == 13 ? CharKey(13, 28)
                                         : CharKey(control, scan);
      EXPECT_EQ(Show(Decode(decoder, std::string(1, static_cast<char>(control)))), Show({ctrl})) << letter;
      // Alt keeps the letter's scan code but carries no character, hence an ExtendedKey with the
      // same number.
      EXPECT_EQ(Show(Decode(decoder, std::string("\x1b") + letter)), Show({ExtendedKey(scan)})) << letter;
      EXPECT_EQ(Show(Decode(decoder, std::string(1, letter))), Show({CharKey(static_cast<uint8_t>(letter), scan)}));
    }
  }
}

TEST(KeyDecoderTest, FunctionAndCursorKeysPerTerminal) {
  for (const TermCase& c : kTerminalKeys) {
    // A fresh decoder for each row, since neighbouring rows may name different terminals whose
    // sequences must not mix.
    KeyDecoder decoder = DecoderFor(c.term);
    // The default key becomes an empty list and not a list of one zero key, because a swallowed
    // sequence adds nothing.
    const Keys expected = c.key == PcKey{} ? Keys{} : Keys{c.key};
    EXPECT_EQ(Show(Decode(decoder, c.bytes)), Show(expected)) << c.term << ": " << Printable(c.bytes);
    EXPECT_FALSE(decoder.pending()) << c.term << ": " << Printable(c.bytes);
  }
}

TEST(KeyDecoderTest, TheTerminalsOwnFunctionKeysAreKnown) {
  // Whatever the description says F1 to F12 send, they decode as F1 to F12.
  const char* const names[] = {"xterm", "xterm-256color", "tmux-256color", "screen-256color", "linux",
                               "rxvt-unicode", "vt100"};
  for (const char* term : names) {
    const std::vector<KeySequence> sequences = TerminfoKeysFor(term);
    // An unknown terminal name gives an empty list, so without this check a missing description
    // would let the loop below pass with nothing tested.
    ASSERT_FALSE(sequences.empty()) << term;
    KeyDecoder decoder = DecoderFor(term);
    for (const KeySequence& s : sequences) {
      // Single bytes and anything not starting with ESC are left out; the common keys above
      // already fix what the control bytes mean on the terminals listed there.
      if (s.bytes.size() < 2 || s.bytes[0] != '\x1b') continue;
      // The dereference also demands that each key and modifier pair read from the description has
      // a PC code.
      EXPECT_EQ(Show(Decode(decoder, s.bytes)), Show({*NamedKeyCode(s.key, s.modifiers)}))
          << term << ": " << Printable(s.bytes);
    }
  }
  // A name with no description is no error: the list is empty and a decoder filled from it works
  // with its grammar.
  EXPECT_TRUE(TerminfoKeysFor("no-such-terminal-here").empty());
}

// Without any terminfo sequences the decoder's own grammar knows the keys
// every terminal listed so far happens to carry too (so the terminal cases
// above cannot tell whether the grammar has them).
TEST(KeyDecoderTest, TheGrammarAloneKnowsF1ToF4AndShiftTab) {
  const std::vector<Case> cases = {
      {"\x1bOP", ExtendedKey(59)},    {"\x1bOQ", ExtendedKey(60)},    {"\x1bOR", ExtendedKey(61)},
      {"\x1bOS", ExtendedKey(62)},    {"\x1b[Z", ExtendedKey(15)},    {"\x1b[1;2S", ExtendedKey(87)},
      {"\x1b[1;5S", ExtendedKey(97)}, {"\x1b[1;3S", ExtendedKey(107)}, {"\x1b[1;2P", ExtendedKey(84)},
  };
  for (const Case& c : cases) {
    KeyDecoder decoder;
    // The q behind the sequence shows where it ended: a byte too few taken would be typed before
    // the q, and a byte too many would eat it.
    EXPECT_EQ(Show(Decode(decoder, c.bytes + "q")), Show({c.key, CharKey('q', 16)})) << Printable(c.bytes);
    EXPECT_FALSE(decoder.pending()) << Printable(c.bytes);
  }
}

// A sequence the decoder cannot name still has to be parsed to its final byte, or its digits and
// letters would be typed into the program. Among them are reports a terminal sends by itself, such
// as mouse, focus and cursor position, and a known key with an unusable modifier, ESC [ 1;99A.
TEST(KeyDecoderTest, UnknownSequencesAreSwallowedWhole) {
  const char* const unknown[] = {
      "\x1b[99~",         "\x1b[1;5X",          "\x1b[?1;2c",  "\x1b[200~",   "\x1b[<0;12;5M",
      "\x1b[I",           "\x1b[O",             "\x1b[2 q",    "\x1bO5Z",     "\x1b[1;99A",
      "\x1b[5;1;2;3;4~",  "\x1b[G",             "\x1b[>0;95;0c", "\x1b[12;40R", "\x1b[0u",
  };
  for (const char* sequence : unknown) {
    KeyDecoder decoder;
    EXPECT_EQ(Show(Decode(decoder, std::string(sequence) + "q")), Show({CharKey('q', 16)}))
        << Printable(sequence);
  }
  // Too long for any key: dropped up to its end, not typed.
  KeyDecoder decoder;
  // A hundred digits go beyond what any key needs. The decoder still has to look for the final ~
  // and then take the q as typed.
  EXPECT_EQ(Show(Decode(decoder, "\x1b[" + std::string(100, '1') + "~q")), Show({CharKey('q', 16)}));
}

TEST(KeyDecoderTest, ABrokenSequenceLeavesTheByteThatBrokeIt) {
  KeyDecoder decoder;
  // A carriage return cannot be part of the sequence, so ESC [ 12 is dropped and the byte itself
  // is read afresh as Enter. Swallowing it would lose a key the user pressed.
  EXPECT_EQ(Show(Decode(decoder, "\x1b[12\rx")), Show({CharKey(13, 28), CharKey('x', 45)}));
  // ESC [ and ESC O before an ordinary key are Alt-[ and Alt-O.
  EXPECT_EQ(Show(Decode(decoder, "\x1b[\r")), Show({ExtendedKey(26), CharKey(13, 28)}));
  EXPECT_EQ(Show(Decode(decoder, "\x1bO\x7f")), Show({ExtendedKey(24), CharKey(8, 14)}));
}

// ESC alone, Alt with a key and a function key all begin with the same byte, so the pause between
// reads decides. ESC and x in one read are Alt-X, 45; with a timeout between them they are Esc and
// then x.
TEST(KeyDecoderTest, LoneEscapeAfterTheTimeoutAltKeyWithout) {
  struct TimeoutCase {
    std::vector<std::string> reads;  // a timeout after each but the last
    // False where the last read must settle everything by itself, without the help of a further
    // delay.
    bool timeout_at_end;
    Keys keys;
  };
  // Two ESC in one read are Alt-Esc, but Esc twice when a timeout parts them. After the half
  // sequence ESC [ 1; and one timeout, the decoder still swallows 5D and types just the q. The
  // empty read adds a second timeout, which ends that wait, so the D is typed. A character cut
  // short gives nothing at all.
  const std::vector<TimeoutCase> cases = {
      {{"\x1b"}, true, {CharKey(27, 1)}},
      {{"\x1b", "x"}, false, {CharKey(27, 1), CharKey('x', 45)}},
      {{"\x1bx"}, false, {ExtendedKey(45)}},
      {{"\x1b\x1b"}, true, {ExtendedKey(1)}},
      {{"\x1b["}, true, {ExtendedKey(26)}},
      {{"\x1bO"}, true, {ExtendedKey(24)}},
      {{"\x1b", "\x1b"}, true, {CharKey(27, 1), CharKey(27, 1)}},
      {{"x\x1b"}, true, {CharKey('x', 45), CharKey(27, 1)}},
      // Half a sequence: dropped, and its tail too if it follows soon.
      {{"\x1b[1;", "5Dq"}, false, {CharKey('q', 16)}},
      {{"\x1b[[", "Aq"}, false, {CharKey('q', 16)}},
      // ... but not after a further delay.
      {{"\x1b[1;", "", "Dq"}, false, {CharKey('D', 32), CharKey('q', 16)}},
      // Half a character.
      {{"\xc3"}, true, {}},
      {{"\xe2\x96"}, true, {}},
  };
  for (const TimeoutCase& c : cases) {
    KeyDecoder decoder;
    Keys keys;
    for (std::size_t i = 0; i < c.reads.size(); ++i) {
      decoder.Feed(c.reads[i], keys);
      // A timeout follows each read but the last, and follows the last too if the case asks for
      // it.
      if (i + 1 < c.reads.size() || c.timeout_at_end) decoder.Timeout(keys);
    }
    // The label puts each read in brackets, since two cases can have the same bytes and differ in
    // where they were cut.
    std::string reads;
    for (const std::string& r : c.reads) {
      reads += '[';
      reads += Printable(r);
      reads += ']';
    }
    EXPECT_EQ(Show(keys), Show(c.keys)) << reads;
    EXPECT_FALSE(decoder.pending()) << reads;
  }
}

TEST(KeyDecoderTest, SequencesAndCharactersSplitAcrossReads) {
  struct SplitCase {
    std::string bytes;
    PcKey key;
  };
  const std::vector<SplitCase> cases = {
      {"\x1b[1;5D", ExtendedKey(115)}, {"\x1b[[A", ExtendedKey(59)},  {"\x1bOP", ExtendedKey(59)},
      {"\x1b[21;3~", ExtendedKey(113)}, {"\xc3\xa4", CharKey(132)},   {"\xe2\x96\x91", CharKey(176)},
      {"\x1b\x1b[A", ExtendedKey(152)}, {"\x1b[97;5u", CharKey(1, 30)},
  };
  for (const SplitCase& c : cases) {
    // The cuts leave at least one byte on each side, so ESC [ 1;5D, six bytes, is tried in five
    // ways.
    for (std::size_t cut = 1; cut < c.bytes.size(); ++cut) {
      KeyDecoder decoder;
      Keys keys;
      decoder.Feed(c.bytes.substr(0, cut), keys);
      // The first part may look like a key of its own: ESC [ is also Alt-[ and ESC alone is Esc.
      // Without a timeout the decoder must not decide yet.
      EXPECT_TRUE(keys.empty()) << Printable(c.bytes) << " cut at " << cut;
      EXPECT_TRUE(decoder.pending()) << Printable(c.bytes) << " cut at " << cut;
      decoder.Feed(c.bytes.substr(cut), keys);
      EXPECT_EQ(Show(keys), Show({c.key})) << Printable(c.bytes) << " cut at " << cut;
      EXPECT_FALSE(decoder.pending());
    }
  }
}

TEST(KeyDecoderTest, SeveralKeysInOneRead) {
  KeyDecoder decoder;
  // Each key ends where the next begins, with no pause to mark it. The plain b after the cursor
  // key shows that the final A closed that sequence.
  EXPECT_EQ(Show(Decode(decoder, "a\x1b[Ab\x1bOP\xc3\xbc\r")),
            Show({CharKey('a', 30), ExtendedKey(72), CharKey('b', 48), ExtendedKey(59), CharKey(129),
                  CharKey(13, 28)}));
}

TEST(KeyDecoderTest, CharactersOutsideTheCodePageAndBrokenUtf8GiveNothing) {
  KeyDecoder decoder;
  // In turn: two valid characters the code page lacks, a byte UTF-8 does not use, an overlong
  // form, a surrogate, Alt with a non-ASCII letter, and a C1 control. Each must be consumed whole,
  // so that the q alone remains.
  const char* const nothing[] = {"\xe2\x82\xac", "\xf0\x9f\x98\x80", "\xff", "\xc0\xaf", "\xed\xa0\x80",
                                 "\x1b\xc3\xa4", "\xc2\x85"};
  for (const char* bytes : nothing) {
    EXPECT_EQ(Show(Decode(decoder, std::string(bytes) + "q")), Show({CharKey('q', 16)})) << Printable(bytes);
    EXPECT_FALSE(decoder.pending());
  }
  // The byte 0xC3 announces a second one, but the bracket cannot be it. The broken start is
  // dropped and the bracket kept, as a key typed by itself.
  EXPECT_EQ(Show(Decode(decoder, "\xc3(")), Show({CharKey('(', 10)}));
}

TEST(KeyDecoderTest, WithoutUtf8HighBytesAreLatin1) {
  // With false, each high byte is a whole character: 0xE4 gives 132, the key that 0xC3 0xA4 gives
  // in UTF-8, and nothing waits for a second byte.
  KeyDecoder decoder(false);
  EXPECT_EQ(Show(Decode(decoder, "\xe4\xf6\xfc\xdf\xe9")),
            Show({CharKey(132), CharKey(148), CharKey(129), CharKey(225), CharKey(130)}));
  // Alt with a character outside ASCII has no key in this mode either, and both bytes go.
  EXPECT_EQ(Show(Decode(decoder, "\x1b\xe4q")), Show({CharKey('q', 16)}));
}

TEST(KeyDecoderTest, TheTerminalsOwnSequencesWinAndAreWaitedFor) {
  KeyDecoder decoder;
  decoder.AddSequence({"\x1b[98~", NamedKey::kF5, {}});
  decoder.AddSequence({"\x1bXY", NamedKey::kF2, {}});
  decoder.AddSequence({"\x1bx", NamedKey::kF1, {}});  // would hide Alt-X: not taken
  // On its own ESC Tab reads as Alt-Tab; the added sequence makes it Shift-Tab, code 15.
  decoder.AddSequence({"\x1b\t", NamedKey::kTab, {.shift = true}});
  // The grammar already reads these bytes as Up, 72. The added sequence has to win, giving Down,
  // 80.
  decoder.AddSequence({"\x1b[A", NamedKey::kDown, {}});
  EXPECT_EQ(Show(Decode(decoder, "\x1b[98~")), Show({ExtendedKey(63)}));
  EXPECT_EQ(Show(Decode(decoder, "\x1bx")), Show({ExtendedKey(45)}));
  EXPECT_EQ(Show(Decode(decoder, "\x1b\t")), Show({ExtendedKey(15)}));
  EXPECT_EQ(Show(Decode(decoder, "\x1b[A")), Show({ExtendedKey(80)}));
  // An ESC in front of an added sequence adds Alt to its key, so F5 changes from 63 to 108.
  EXPECT_EQ(Show(Decode(decoder, "\x1b\x1b[98~")), Show({ExtendedKey(108)}));  // Alt-F5
  Keys keys;
  // ESC X could be Alt-Shift-X or the start of the added ESC X Y, so no key may come until Y or
  // the timeout decides.
  decoder.Feed("\x1bX", keys);
  EXPECT_TRUE(keys.empty());
  decoder.Feed("Y", keys);
  EXPECT_EQ(Show(keys), Show({ExtendedKey(60)}));
  keys.clear();
  decoder.Feed("\x1bX", keys);
  decoder.Timeout(keys);
  EXPECT_EQ(Show(keys), Show({ExtendedKey(45)}));  // Alt-Shift-X after all
}

// A key pressed again comes as the same key, whatever came in between, and
// a sequence given a key of the terminal's own afterwards takes that key.
TEST(KeyDecoderTest, AKeyPressedAgainIsTheSameKeyUntilTheSequenceIsRebound) {
  KeyDecoder decoder;
  // The second round meets the same keys after others came between, so a result kept from the
  // first round must still be right.
  for (int round = 0; round < 2; ++round) {
    EXPECT_EQ(Show(Decode(decoder, "\x1b[C")), Show({ExtendedKey(77)}));
    EXPECT_EQ(Show(Decode(decoder, "\x1b[C")), Show({ExtendedKey(77)}));
    EXPECT_EQ(Show(Decode(decoder, "x")), Show({CharKey('x', 45)}));
  }
  // Two at once, and one split across reads, after the same one alone.
  EXPECT_EQ(Show(Decode(decoder, "\x1b[C\x1b[C")), Show({ExtendedKey(77), ExtendedKey(77)}));
  Keys keys;
  // The same sequence has just come whole; its first half must still wait for the rest and not be
  // taken for the entire key.
  decoder.Feed("\x1b[", keys);
  decoder.Feed("C", keys);
  EXPECT_EQ(Show(keys), Show({ExtendedKey(77)}));
  // These bytes have been decoded several times as Right. Adding a sequence must undo anything
  // remembered about them, or the old 77 would come instead of 75.
  decoder.AddSequence({"\x1b[C", NamedKey::kLeft, {}});
  EXPECT_EQ(Show(Decode(decoder, "\x1b[C")), Show({ExtendedKey(75)}));
  // A longer sequence that starts the same makes the bytes wait.
  decoder.AddSequence({"\x1b[C5", NamedKey::kF1, {}});
  // ESC [ C is a complete key, but the added ESC [ C5 begins with it, so it is now held back until
  // more bytes or a timeout.
  EXPECT_TRUE(Decode(decoder, "\x1b[C").empty());
}

// One added sequence begins the other, so the decoder must prefer the longer. In the bytes used,
// ESC [ 1z is F1; in ESC [ 1q the q rules out the longer one, which leaves F2 and a typed q. The
// result must be the same wherever the read is cut.
TEST(KeyDecoderTest, NestedOwnSequencesDoNotDependOnTheReads) {
  KeyDecoder decoder;
  decoder.AddSequence({"\x1b[1z", NamedKey::kF1, {}});
  decoder.AddSequence({"\x1b[1", NamedKey::kF2, {}});
  const std::string bytes = "\x1b[1z\x1b[1q";
  // The first and last cut leave one read empty, which covers the undivided bytes and a Feed of
  // nothing.
  for (std::size_t cut = 0; cut <= bytes.size(); ++cut) {
    Keys keys;
    decoder.Feed(bytes.substr(0, cut), keys);
    decoder.Feed(bytes.substr(cut), keys);
    // One decoder serves all the cuts, so whatever it might still hold is settled before the next
    // round.
    decoder.Timeout(keys);
    EXPECT_EQ(Show(keys), Show({ExtendedKey(59), ExtendedKey(60), CharKey('q', 16)})) << "cut at " << cut;
  }
  // The shorter one alone stands once the delay has passed.
  Keys keys;
  decoder.Feed("\x1b[1", keys);
  EXPECT_TRUE(keys.empty());
  decoder.Timeout(keys);
  EXPECT_EQ(Show(keys), Show({ExtendedKey(60)}));
}

TEST(EscapeDelayTest, FromTheEnvironmentValue) {
  using std::chrono::milliseconds;
  // A missing or empty value, text, a number with something behind it and a negative number all
  // give the default of 25 ms. Zero is a valid choice and is kept.
  EXPECT_EQ(EscapeDelay(nullptr), milliseconds(25));
  EXPECT_EQ(EscapeDelay(""), milliseconds(25));
  EXPECT_EQ(EscapeDelay("100"), milliseconds(100));
  EXPECT_EQ(EscapeDelay("0"), milliseconds(0));
  EXPECT_EQ(EscapeDelay("abc"), milliseconds(25));
  EXPECT_EQ(EscapeDelay("10x"), milliseconds(25));
  EXPECT_EQ(EscapeDelay("-5"), milliseconds(25));
  // Twenty digits overflow a 64-bit integer. The value is still a number, so it is cut to a minute
  // and not replaced by the default.
  EXPECT_EQ(EscapeDelay("99999999999999999999"), milliseconds(60000));
}

}  // namespace
}  // namespace host
