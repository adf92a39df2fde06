// The bytes of an update: sequences spelled as terminfo would spell them,
// the moves picked, and the cases where a terminal's quirks decide.
#include "host/update_writer.h"

#include <curses.h>

#include <gtest/gtest.h>

#include <string>

#include "host/terminal_caps.h"

namespace host {
namespace {

TEST(ParamSequenceTest, SpellsEveryFormAsTiparmDoes) {
  struct Case {
    const char* capability;
    int parameters;
  };
  // %i adds one to the parameters, so cup with 4 and 9 gives 5;10, while cuf takes a plain count.
  // The setaf form has three branches: 1 gives 31, 9 gives 91 and 100 gives 38;5;100.
  const Case cases[] = {
      {"\033[%i%p1%d;%p2%dH", 2},  // cup, the common form
      {"\033[%i%p1%dG", 1},        // hpa
      {"\033[%p1%dC", 1},          // cuf
      {"%%\033[%p1%d;%p2%dR", 2},  // a literal percent sign
      {"\033=%p1%' '%+%c%p2%' '%+%c", 2},  // vt52-like: not the plain form
      {"\033[%?%p1%{8}%<%t3%p1%d%e%p1%{16}%<%t9%p1%{8}%-%d%e38;5;%p1%d%;m", 1},  // xterm setaf
  };
  // Neighbours such as 9 and 10 or 99 and 100 change the number of digits, with or without the
  // increment of %i, which is where a wrong Length would show.
  const int values[] = {0, 1, 9, 10, 23, 24, 79, 99, 100, 255};
  for (const Case& c : cases) {
    const ParamSequence sequence{std::string(c.capability)};
    for (const int p1 : values) {
      for (const int p2 : values) {
        SCOPED_TRACE(std::string(c.capability) + " " + std::to_string(p1) + "," + std::to_string(p2));
        const char* expected =
            c.parameters == 1 ? tiparm(c.capability, p1) : tiparm(c.capability, p1, p2);
        // Stops the test here, because comparing a std::string with a null pointer below would be
        // undefined.
        ASSERT_NE(expected, nullptr);
        std::string spelled;
        if (c.parameters == 1) {
          sequence.AppendTo(spelled, p1);
          EXPECT_EQ(sequence.Length(p1), spelled.size());
        } else {
          sequence.AppendTo(spelled, p1, p2);
          EXPECT_EQ(sequence.Length(p1, p2), spelled.size());
        }
        EXPECT_EQ(spelled, expected);
        // The second parameter plays no part in these forms, so one pass of the inner loop covers
        // them.
        if (c.parameters == 1) break;
      }
    }
  }
}

// The common starting point for the writer tests. It is returned by value, so a test can change
// its copy, and it leaves margins_off and margins_on unset.
TerminalCaps AnsiCaps() {
  TerminalCaps caps;
  caps.address = ParamSequence("\033[%i%p1%d;%p2%dH");
  caps.to_column = ParamSequence("\033[%i%p1%dG");
  caps.to_row = ParamSequence("\033[%i%p1%dd");
  caps.right_by = ParamSequence("\033[%p1%dC");
  caps.left_by = ParamSequence("\033[%p1%dD");
  caps.right1 = "\033[C";
  caps.left1 = "\b";
  caps.line_start = "\r";
  caps.clear = "\033[H\033[2J";
  caps.erase_line = "\033[K";
  caps.exit_attributes = "\033[m";
  caps.bold = "\033[1m";
  caps.blink = "\033[5m";
  caps.reverse = "\033[7m";
  caps.foreground = ParamSequence("\033[3%p1%dm");
  caps.background = ParamSequence("\033[4%p1%dm");
  caps.auto_margins = true;
  caps.margin_glitch = true;
  caps.move_in_attributes = true;
  return caps;
}

TEST(UpdateWriterTest, PicksTheShortestMoveTheTerminalOffers) {
  struct Case {
    const char* name;
    int from_row, from_column;  // -1: unknown
    int row, column;
    const char* expected;
  };
  // The choice is by bytes: three backspaces beat the four of "\033[3D", but 50 columns left take
  // the five of "\033[50D". An absolute column would also take five there, so the relative move
  // wins the tie.
  const Case cases[] = {
      {"unknown cursor: full address", -1, -1, 4, 9, "\033[5;10H"},
      {"already there", 4, 9, 4, 9, ""},
      {"start of the row", 4, 9, 4, 0, "\r"},
      {"one left", 4, 9, 4, 8, "\b"},
      {"three left", 4, 9, 4, 6, "\b\b\b"},
      {"far left", 4, 70, 4, 20, "\033[50D"},
      {"one right", 4, 9, 4, 10, "\033[C"},
      {"far right", 4, 9, 4, 60, "\033[51C"},
      {"same column, other row", 4, 9, 20, 9, "\033[21d"},
      {"elsewhere", 4, 9, 20, 30, "\033[21;31H"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    UpdateWriter writer(AnsiCaps());
    writer.SetSize(25, 80);
    if (c.from_row >= 0) {
      writer.MoveTo(c.from_row, c.from_column);
      // Drops the bytes of the preparatory move but keeps the cursor position it established.
      writer.Take();
    }
    // Asked before MoveTo, since the cost is counted from the current position and would be zero
    // afterwards.
    EXPECT_EQ(writer.MoveCost(c.row, c.column), std::string(c.expected).size());
    writer.MoveTo(c.row, c.column);
    EXPECT_EQ(writer.Take(), c.expected);
    EXPECT_TRUE(writer.cursor_known());
  }
}

TEST(UpdateWriterTest, AGlyphInTheLastColumnLeavesTheCursorUnknown) {
  UpdateWriter writer(AnsiCaps());
  writer.SetSize(25, 80);
  writer.MoveTo(3, 78);
  EXPECT_TRUE(writer.Put("a"));
  // Columns count from 0, so 79 is the last of 80 and the next glyph fills the row.
  EXPECT_EQ(writer.column(), 79);
  EXPECT_TRUE(writer.Put("b"));
  EXPECT_FALSE(writer.cursor_known());
  writer.Take();
  writer.MoveTo(3, 0);  // no carriage return from an unknown place
  EXPECT_EQ(writer.Take(), "\033[4;1H");
}

TEST(UpdateWriterTest, TheBottomRightCornerNeverScrolls) {
  // A terminal that wraps as soon as the last column is written: with
  // margins that can be switched off the corner is written between them,
  // otherwise it is left alone.
  TerminalCaps caps = AnsiCaps();
  caps.margin_glitch = false;
  {
    UpdateWriter writer(caps);
    writer.SetSize(25, 80);
    writer.MoveTo(24, 79);
    writer.Take();
    EXPECT_FALSE(writer.Put("x"));
    // The refused glyph leaves no bytes behind, not even a part of the margin sequences.
    EXPECT_EQ(writer.Take(), "");
    writer.MoveTo(23, 79);  // the last column of another row is fine
    EXPECT_TRUE(writer.Put("y"));
    // A row move alone is enough, which shows that the refused glyph left the cursor known at
    // column 79.
    EXPECT_EQ(writer.Take(), "\033[24dy");
  }
  caps.margins_off = "\033[?7l";
  caps.margins_on = "\033[?7h";
  UpdateWriter writer(caps);
  writer.SetSize(25, 80);
  writer.MoveTo(24, 79);
  EXPECT_TRUE(writer.Put("x"));
  // This new writer has not sent anything yet, so the full address comes first; the margins go
  // back on straight after the glyph.
  EXPECT_EQ(writer.Take(), "\033[25;80H\033[?7lx\033[?7h");
}

TEST(UpdateWriterTest, AttributesGoOffTogetherAndColoursAreSentOnlyWhenTheyChange) {
  UpdateWriter writer(AnsiCaps());
  writer.SetSize(25, 80);
  // The first two fields are the foreground and background colours and the third is bold.
  const Rendition plain{7, 0, false, false, false};
  const Rendition bold{7, 0, true, false, false};
  const Rendition bold_blue{7, 4, true, false, false};
  const Rendition blue{7, 4, false, false, false};
  writer.SetRendition(plain);
  EXPECT_EQ(writer.Take(), "\033[m\033[37m\033[40m");  // unknown at first: reset
  writer.SetRendition(plain);
  EXPECT_EQ(writer.Take(), "");
  writer.SetRendition(bold);
  EXPECT_EQ(writer.Take(), "\033[1m");
  writer.SetRendition(bold_blue);
  EXPECT_EQ(writer.Take(), "\033[44m");
  writer.SetRendition(blue);  // bold off: everything again
  // The reset that ends bold also drops the colours, so both are sent again although neither has
  // changed.
  EXPECT_EQ(writer.Take(), "\033[m\033[37m\033[44m");
  writer.SetRendition(Rendition{});  // the terminal's own colours
  // The reset already restores the terminal's own colours, so no colour sequence follows.
  EXPECT_EQ(writer.Take(), "\033[m");
}

TEST(UpdateWriterTest, WithoutSafeMovesInAttributesTheyAreResetBeforeAMove) {
  TerminalCaps caps = AnsiCaps();
  caps.move_in_attributes = false;
  UpdateWriter writer(caps);
  writer.SetSize(25, 80);
  writer.MoveTo(0, 0);
  writer.SetRendition(Rendition{-1, -1, false, false, true});
  writer.Take();
  writer.MoveTo(5, 5);
  // The reset has to come before the address, so that the cursor never moves with attributes on.
  EXPECT_EQ(writer.Take(), "\033[m\033[6;6H");
  // The writer must remember its own reset; otherwise the next glyph would be taken as already in
  // the old rendition and come out plain.
  EXPECT_FALSE(writer.InRendition(Rendition{-1, -1, false, false, true}));
}

}  // namespace
}  // namespace host
