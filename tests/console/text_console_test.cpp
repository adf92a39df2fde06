/*
 * Checks how text, numbers and control bytes printed through a TextConsole change the screen, the
 * cursor and the bell count. Each test places the cursor, prints, then reads the result back
 * through the Pc that owns the screen, so what was stored is compared and not only what the
 * console reports. Rows and columns count from 1. Rows 1 to 24 scroll, and row 25 stands apart.
 * Column 81 means that a row is full and its line break is still pending.
 */
#include "console/text_console.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <tuple>

#include "console/error_stop.h"
#include "console/headless_host.h"
#include "console/pc.h"

namespace console {
namespace {

class TextConsoleTest : public ::testing::Test {
 protected:
  // The order of these members matters: pc_ is built on host_ and screen_ refers into pc_, and
  // members are initialised in the order they are declared.
  HeadlessHost host_;
  Pc pc_{host_};
  TextConsole& screen_ = pc_.screen();

  std::string Row(int row) { return pc_.RowText(row); }
};

TEST_F(TextConsoleTest, EightyCharactersOnRow24StayInColumn81UntilTheNextOne) {
  pc_.SetCell(1, 1, 'X', 7);
  screen_.MoveCursor(24, 1);
  screen_.PrintText(std::string(80, 'a'), false);
  EXPECT_EQ(screen_.row(), 24);
  EXPECT_EQ(screen_.column(), 81);
  // A scroll would have replaced row 1 with row 2, so the X still standing proves that the break
  // is pending.
  EXPECT_EQ(pc_.CharAt(1, 1), 'X');  // nothing scrolled yet
  screen_.PrintText("b", false);
  EXPECT_EQ(screen_.row(), 24);
  EXPECT_EQ(screen_.column(), 2);
  EXPECT_EQ(Row(23), std::string(80, 'a'));
  std::string expected(80, ' ');
  expected[0] = 'b';
  EXPECT_EQ(Row(24), expected);
}

TEST_F(TextConsoleTest, ItemThatDoesNotFitStartsOnTheNextRow) {
  struct Case {
    int column;
    int expect_row;
    int expect_column;
  };
  // Nine characters from column 72 end exactly in column 80 and stay, leaving the cursor at 81.
  // From column 76 they would need column 84, so the whole item moves to row 6 and ends at column
  // 10.
  for (const Case c : {Case{76, 6, 10}, Case{72, 5, 81}, Case{1, 5, 10}}) {
    screen_.MoveCursor(5, c.column);
    screen_.PrintText("123456789", false);
    EXPECT_EQ(screen_.row(), c.expect_row) << "from column " << c.column;
    EXPECT_EQ(screen_.column(), c.expect_column) << "from column " << c.column;
  }
}

TEST_F(TextConsoleTest, LongTextFromColumn2RunsOverTwoRows) {
  screen_.MoveCursor(3, 2);
  // 160 characters cannot fit in the 79 columns left on row 3, so the text starts at column 1 of
  // row 4 and fills two whole rows. Row 3 stays blank.
  screen_.PrintText(std::string(80, 'x') + std::string(80, 'y'), false);
  EXPECT_EQ(Row(4), std::string(80, 'x'));
  EXPECT_EQ(Row(5), std::string(80, 'y'));
  EXPECT_EQ(screen_.row(), 5);
  EXPECT_EQ(screen_.column(), 81);
  EXPECT_EQ(pc_.CharAt(3, 2), ' ');
}

// A text that runs over row ends, with control characters among its
// characters and a scroll at the bottom.
TEST_F(TextConsoleTest, LongTextWithControlsRunsOverRowsAndScrolls) {
  pc_.SetCell(25, 1, 'Z', 7);
  screen_.MoveCursor(23, 1);
  // 80 a on row 23, 70 on row 24; Ctrl-] steps back one and b overwrites.
  screen_.PrintText(std::string(150, 'a') + "\x1d" + "b", false);
  EXPECT_EQ(Row(23), std::string(80, 'a'));
  EXPECT_EQ(Row(24), std::string(69, 'a') + "b" + std::string(10, ' '));
  EXPECT_EQ(screen_.column(), 71);
  // 17 characters do not fit into the 10 left: the next row, by a scroll;
  // the tab fills column 16 and stops at 17.
  screen_.PrintText(std::string(15, 'c') + "\t" + "d", false);
  EXPECT_EQ(Row(22), std::string(80, 'a'));
  EXPECT_EQ(Row(23), std::string(69, 'a') + "b" + std::string(10, ' '));
  EXPECT_EQ(Row(24), std::string(15, 'c') + " d" + std::string(63, ' '));
  EXPECT_EQ(screen_.row(), 24);
  EXPECT_EQ(screen_.column(), 18);
  EXPECT_EQ(pc_.CharAt(25, 1), 'Z');
  // The BIOS cell counts from 0 along the rows: row 24, column 18 is 23 * 80 + 17 = 1857.
  EXPECT_EQ(pc_.bios().CursorCell(), 23 * 80 + 17);
}

// A scroll moves every cell of rows 2 to 24 up a row, attribute and all,
// blanks row 24 in light grey and leaves row 25 alone.
TEST_F(TextConsoleTest, ScrollMovesCellsWithTheirAttributes) {
  // Within a column the 25 rows all hold different characters, none of them a blank, so a row
  // copied from the wrong place shows. The attribute alternates with row + column, so a cell moved
  // without its attribute shows too.
  for (int row = 1; row <= 25; ++row)
    for (int column = 1; column <= 80; ++column)
      pc_.SetCell(row, column, static_cast<uint8_t>('0' + (row * 7 + column) % 64),
                  static_cast<uint8_t>((row + column) % 2 == 0 ? 0x1F : 0x70));
  screen_.MoveCursor(24, 80);
  screen_.PrintText("", true);
  for (int row = 1; row <= 25; ++row) {
    for (int column = 1; column <= 80; ++column) {
      // After the scroll a row holds what the row below it held. Row 25 is its own source, and row
      // 24 is blank instead of taking row 25's cells.
      const int from = row == 25 ? 25 : row + 1;
      const bool blank = row == 24;
      ASSERT_EQ(pc_.CharAt(row, column), blank ? ' ' : '0' + (from * 7 + column) % 64) << row << "," << column;
      ASSERT_EQ(pc_.AttributeAt(row, column), blank ? 7 : ((from + column) % 2 == 0 ? 0x1F : 0x70))
          << row << "," << column;
    }
  }
}

TEST_F(TextConsoleTest, PrintSpacesMovesOnOrWrapsToTheTargetColumn) {
  struct Case {
    int column;
    int n;
    int expect_row;
    int expect_column;
  };
  // 70 + 20 = 90 lies past the row, so the cursor lands in column 90 - 80 = 10 of the next row. 1
  // + 80 = 81 is still the pending position and does not wrap, and a negative count moves nothing.
  for (const Case c : {Case{25, 4, 10, 29}, Case{25, -3, 10, 25}, Case{70, 20, 11, 10}, Case{1, 80, 10, 81}}) {
    screen_.MoveCursor(10, c.column);
    screen_.PrintSpaces(c.n);
    EXPECT_EQ(screen_.row(), c.expect_row) << c.column << "+" << c.n;
    EXPECT_EQ(screen_.column(), c.expect_column) << c.column << "+" << c.n;
  }
}

TEST_F(TextConsoleTest, NumberTextHasSignDigitsAndBlank) {
  EXPECT_EQ(TextConsole::NumberText(5), " 5 ");
  EXPECT_EQ(TextConsole::NumberText(-12), "-12 ");
  EXPECT_EQ(TextConsole::NumberText(0), " 0 ");
  screen_.MoveCursor(1, 1);
  // INT32_MIN has no positive counterpart in 32 bits, so its digits cannot come from simply
  // negating it as an int32_t.
  screen_.PrintNumber(INT32_MIN, false);
  EXPECT_EQ(Row(1).substr(0, 12), "-2147483648 ");
  screen_.MoveCursor(2, 1);
  screen_.PrintNumber(static_cast<int16_t>(-32768), false);
  EXPECT_EQ(Row(2).substr(0, 7), "-32768 ");
}

TEST_F(TextConsoleTest, ControlCharactersActInsteadOfShowing) {
  screen_.MoveCursor(5, 1);
  // The tab runs from column 2 to the stop at column 9, where b lands.
  screen_.PrintText("a\tb", false);
  EXPECT_EQ(Row(5).substr(0, 10), "a       b ");
  screen_.MoveCursor(6, 1);
  screen_.PrintText("ab\r\ncd", false);
  EXPECT_EQ(Row(6).substr(0, 2), "ab");
  EXPECT_EQ(Row(7).substr(0, 2), "  ");  // CR and LF each break the line
  EXPECT_EQ(Row(8).substr(0, 2), "cd");
  screen_.MoveCursor(9, 5);
  // From column 5, two steps right and one left put x in column 6. One step up puts y at row 8,
  // column 7, and two down put z at row 10, column 8.
  screen_.PrintText("\x1C\x1C\x1D" "x\x1E" "y\x1F\x1F" "z", false);
  EXPECT_EQ(pc_.CharAt(9, 6), 'x');
  EXPECT_EQ(pc_.CharAt(8, 7), 'y');
  EXPECT_EQ(pc_.CharAt(10, 8), 'z');
  screen_.PrintText("\x0B" "h", false);
  EXPECT_EQ(pc_.CharAt(1, 1), 'h');
  screen_.PrintText("\x07\x07", false);
  EXPECT_EQ(host_.bells(), 2);
  screen_.PrintText("\x0C", false);
  EXPECT_EQ(Row(9), std::string(80, ' '));
  EXPECT_EQ(screen_.row(), 1);
}

TEST_F(TextConsoleTest, GlyphBytesAreStoredAsTheyAre) {
  screen_.MoveCursor(1, 1);
  // The explicit length is needed because the text begins with a zero byte, which would otherwise
  // end it.
  screen_.PrintText(std::string("\x00\x18\x1B\x84\xFF", 5), false);
  EXPECT_EQ(Row(1).substr(0, 5), std::string("\x00\x18\x1B\x84\xFF", 5));
  EXPECT_EQ(pc_.AttributeAt(1, 3), 7);
}

TEST_F(TextConsoleTest, ScrollingAndClearingLeaveRow25Alone) {
  pc_.SetCell(25, 1, 'R', 0x1F);
  screen_.MoveCursor(24, 1);
  for (int i = 0; i < 30; ++i) screen_.PrintText("line", true);
  screen_.ClearScreen();
  // Row 25 is checked before the next text, which is printed from this very cell.
  EXPECT_EQ(pc_.CharAt(25, 1), 'R');
  EXPECT_EQ(pc_.AttributeAt(25, 1), 0x1F);
  screen_.MoveCursor(25, 1);
  screen_.PrintText("x", true);  // a line break on row 25 scrolls the text rows
  EXPECT_EQ(screen_.row(), 24);
}

TEST_F(TextConsoleTest, FirstOperationHidesTheCursorMark) {
  EXPECT_FALSE(pc_.bios().cursor_shape().hidden());
  screen_.PrintText("", false);
  EXPECT_TRUE(pc_.bios().cursor_shape().hidden());
  EXPECT_EQ(pc_.bios().cursor_shape(), (CursorShape{0x27, 7}));
  pc_.EndProgram();
  EXPECT_EQ(pc_.bios().cursor_shape(), pc_.startup_shape());
}

TEST_F(TextConsoleTest, MoveCursorOffTheScreenIsIllegal) {
  // Column 81 can be reached by printing but not asked for. Only the first entry names std::tuple,
  // and the element type deduced from it lets the others be plain braces.
  for (auto [row, column, flag] : {std::tuple{0, 1, 0}, {26, 1, 0}, {1, 0, 0}, {1, 81, 0}, {1, 1, 2}}) {
    try {
      screen_.MoveCursor(row, column, flag);
      // Reached only if MoveCursor returns instead of throwing.
      ADD_FAILURE() << row << "," << column << "," << flag;
    } catch (const ErrorStop& stop) {
      EXPECT_EQ(stop.message(), "Illegal function call");
    }
  }
}

// Every byte value, placed anywhere in a longer text among characters that
// only show (high bytes among them), acts or shows just as it does printed
// on its own between the text's two parts.
TEST(TextConsoleRunsTest, EachByteActsOrShowsWhereverItStandsInALongText) {
  std::string shown;
  for (int i = 0; i < 20; ++i) shown.push_back(static_cast<char>(i % 2 == 0 ? 'a' + i : 0x80 + 0x0B * i));
  for (int value = 0; value < 256; ++value) {
    for (std::size_t at = 0; at < shown.size(); ++at) {
      SCOPED_TRACE("byte " + std::to_string(value) + " at " + std::to_string(at));
      std::string text = shown;
      text[at] = static_cast<char>(value);
      // Fresh machines for every pair keep bells and cells of one round out of the next.
      HeadlessHost whole_host;
      Pc whole{whole_host};
      // Twenty characters from column 3 end far from column 80, so the rule that moves an item
      // that does not fit cannot make the whole text and its parts differ.
      whole.screen().MoveCursor(5, 3);
      whole.screen().PrintText(text, false);
      HeadlessHost parts_host;
      Pc parts{parts_host};
      parts.screen().MoveCursor(5, 3);
      parts.screen().PrintText(text.substr(0, at), false);
      parts.screen().PrintText(text.substr(at, 1), false);
      // With the byte in the last place this part is empty, as is the first part when at is 0.
      parts.screen().PrintText(text.substr(at + 1), false);
      const std::span<const uint8_t> a = whole.TextPage();
      const std::span<const uint8_t> b = parts.TextPage();
      ASSERT_TRUE(std::equal(a.begin(), a.end(), b.begin()));
      ASSERT_EQ(whole.screen().row(), parts.screen().row());
      ASSERT_EQ(whole.screen().column(), parts.screen().column());
      ASSERT_EQ(whole.bios().CursorCell(), parts.bios().CursorCell());
      // A bell leaves no trace on the page, so it has to be compared by count.
      ASSERT_EQ(whole_host.bells(), parts_host.bells());
    }
  }
}

}  // namespace
}  // namespace console
