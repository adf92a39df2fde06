// The entry screen as the editor paints it.
#include "editor_fixture.h"

namespace editor_test {
namespace {

// Each test stores a small dictionary, runs the editor over the key script and then reads rows
// back from the screen. Run returning false is the expected end: the editor was still waiting for
// a key, so the entry it last painted is intact.
class EntryScreenTest : public EditorTest {};

TEST_F(EntryScreenTest, RowTwoShowsVerbFlagsAndWindowInTheirColumns) {
  Store({Entry("gehen", 4, 0, 0, "to go")});
  EXPECT_FALSE(Run());
  const std::string row = Row(2);
  EXPECT_EQ(row.substr(0, 24), "gehen" + std::string(19, ' '));
  EXPECT_EQ(row.substr(28, 6), "Type: ");
  // The number carries a blank on both sides, so a one-digit type fills three columns.
  EXPECT_EQ(row.substr(34, 3), " 4 ");
  EXPECT_EQ(row.substr(42, 13), "Notes start: ");
  EXPECT_EQ(Line(2).substr(55), " 0  length:  0");
  EXPECT_EQ(Line(21), "DEFINITION: to go");
  EXPECT_EQ(Line(24), "   A-N=Change f1=Define f2=Notes f3=Verb f4=Del ENTER=Next BS=Last Q=quit");
}

TEST_F(EntryScreenTest, FlagGridShowsPlusForSetBits) {
  // 5 is 1 + 4, the bits of A and C.
  Store({Entry("sein", 5)});
  EXPECT_FALSE(Run());
  EXPECT_EQ(Row(2).substr(28, 9), "Type:  5 ");
  EXPECT_EQ(Line(4),
            "(A) Strong verb: +          (B) This is infinitive: -   (C) Also a weak verb: +");
  EXPECT_EQ(Line(5), "(D) Always intransitive: -  (E) Often intransitive: -   (F) Always transitive: -");
  EXPECT_EQ(Line(8), "(M) Inanimate object: -     (N) Usually reflexive: -");
}

TEST_F(EntryScreenTest, NoteMarksAndArrowLine) {
  struct Case {
    std::string note;
    int32_t start;
    std::vector<std::string> rows;  // rows 10, 11 trimmed
    bool arrow_line;
  };
  const std::string n79(79, 'n');
  // A note that fits in the 79 columns after "=" starts there, and 79 bytes push "+" to row 11. At
  // 80 the whole note moves down, leaving "=" alone.
  const Case cases[] = {
      {"", 0, {"=+", ""}, false},
      {"", 1, {"=+", ""}, true},  // window on an empty stretch still shows the keys
      {"abc", 1, {"=abc+", ""}, true},
      {n79, 1, {"=" + n79, "+"}, true},
      {std::string(80, 'm'), 1, {"=", std::string(80, 'm')}, true},
  };
  for (const Case& c : cases) {
    // Run builds a new Pc but keeps host_, so each case replaces it.
    host_ = console::HeadlessHost{};
    const auto length = static_cast<int16_t>(c.note.size());
    // "tail" lies just past the window and would show if too much were read.
    Store({Entry("x", 0, c.start, length)}, c.note + "tail");
    EXPECT_FALSE(Run());
    EXPECT_EQ(Line(10), c.rows[0]) << c.note.size();
    EXPECT_EQ(Line(11), c.rows[1]) << c.note.size();
    const std::string arrows = "                  \x18=Shorten note \x19=Extend note \x1A\x1B=shift note";
    EXPECT_EQ(Line(23), c.arrow_line ? arrows : "") << c.note.size();
  }
}

TEST_F(EntryScreenTest, BlankRecordOfAnEmptyListShowsZeroVerb) {
  Store({});
  EXPECT_FALSE(Run());
  // The verb is 24 zero bytes, not blanks.
  EXPECT_EQ(Row(2).substr(0, 24), std::string(24, '\0'));
  EXPECT_EQ(Row(2).substr(28, 9), "Type:  0 ");
  EXPECT_EQ(Line(10), "=+");
}

TEST_F(EntryScreenTest, WindowStartingOnTheLastByteIsNotLoaded) {
  // Both windows end on byte 5, counted from 1; only the one starting at 4 shows.
  Store({Entry("a", 0, 5, 1), Entry("b", 0, 4, 2)}, "12345");
  Keys({kEnter});
  EXPECT_FALSE(Run());
  EXPECT_EQ(Line(10), "=45+");
  // With no Enter in the new script, the run stays on entry "a".
  host_ = console::HeadlessHost{};
  EXPECT_FALSE(Run());
  EXPECT_EQ(Line(10), "=+");
}

TEST_F(EntryScreenTest, NotesWithEscapeBytesAreStoredAsGlyphCells) {
  const std::string note = "\x1b[2J\x1b]0;x\x07";
  Store({Entry("x", 0, 1, static_cast<int16_t>(note.size()))}, note + "!");
  // These ten cells stop just before the bell byte.
  EXPECT_FALSE(Run());
  // Escape bytes are cells like any other; the bell is a control character.
  EXPECT_EQ(Row(10).substr(0, 10), "=\x1b[2J\x1b]0;x");
  EXPECT_GE(host_.bells(), 1);
}

}  // namespace
}  // namespace editor_test
