// Which PC rows a terminal of each size shows, for each kind of bottom row.
#include "host/terminal_view.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace host {
namespace {

// An 80x25 page of blanks in light grey, with cells set by the test.
class Page {
 public:
  Page() {
    // Each cell is a character byte followed by its attribute byte, hence the step of two. Both
    // are written because the zeroed array would otherwise hold NULs in black on black.
    for (std::size_t i = 0; i < cells_.size(); i += 2) {
      cells_[i] = ' ';
      cells_[i + 1] = 0x07;
    }
  }
  // Row and column count from 1 and are not range-checked here. Row 25, column 80 gives (24 * 80 +
  // 79) * 2 = 3998, the last pair of the 4000 bytes.
  void Set(int row, int column, uint8_t character, uint8_t attribute) {
    const auto at = static_cast<std::size_t>(((row - 1) * 80 + column - 1) * 2);
    cells_[at] = character;
    cells_[at + 1] = attribute;
  }
  std::span<const uint8_t> view() const { return cells_; }

 private:
  std::array<uint8_t, 80 * 25 * 2> cells_{};
};

constexpr int kNoCursor = -1;
// Turns 1-based coordinates into a 0-based cell index. Row 24, column 80 is 1919 and row 25,
// column 1 is 1920, so the cursor cases below sit on either side of the row boundary.
constexpr int CellOf(int row, int column) { return (row - 1) * 80 + column - 1; }

TEST(BottomRowUsedTest, WhatCountsAsShowingSomething) {
  struct Case {
    const char* what;
    // Counted from 1 on row 25; 0 leaves that row blank, and the character and attribute then go
    // unused.
    int column;
    uint8_t character;
    uint8_t attribute;
    int cursor;
    bool cursor_visible;
    bool used;
  };
  // Bits 4 to 6 of the attribute are the background: 0x70 and 0x17 make a blank visible, while
  // 0x87 only adds the blink bit over black.
  const Case cases[] = {
      {"all blanks", 0, 0, 0, kNoCursor, false, false},
      {"a letter", 40, 'x', 0x07, kNoCursor, false, true},
      {"a letter in the last cell", 80, 'x', 0x07, kNoCursor, false, true},
      {"a NUL cell", 1, 0, 0x07, kNoCursor, false, false},
      {"a no-break space", 1, 0xFF, 0x07, kNoCursor, false, false},
      {"a letter in black on black", 5, 'x', 0x00, kNoCursor, false, false},
      {"a blank in reverse", 5, ' ', 0x70, kNoCursor, false, true},
      {"a blank on blue", 5, ' ', 0x17, kNoCursor, false, true},
      {"a blinking blank", 5, ' ', 0x87, kNoCursor, false, false},
      {"the visible cursor on row 25", 0, 0, 0, CellOf(25, 1), true, true},
      {"the hidden cursor on row 25", 0, 0, 0, CellOf(25, 1), false, false},
      {"the visible cursor on row 24", 0, 0, 0, CellOf(24, 80), true, false},
  };
  for (const Case& c : cases) {
    Page page;
    page.Set(24, 1, 'X', 0x07);  // row 24 never counts
    if (c.column > 0) page.Set(25, c.column, c.character, c.attribute);
    EXPECT_EQ(BottomRowUsed(page.view(), c.cursor, c.cursor_visible), c.used) << c.what;
  }
}

TEST(TerminalViewTest, RowsShownForEachSize) {
  struct Case {
    int rows;
    int columns;
    bool bottom_used;
    // In order: the first PC row shown, the number of rows, the number of columns, and whether the
    // notice is up.
    TerminalView view;
  };
  // When too small, two rows go to the notice and the rest is held between 0 and 25: 30 rows leave
  // 28, cut to 25; 26 leave 24; 1 leaves 0.
  const Case cases[] = {
      // The full screen, whatever row 25 holds.
      {25, 80, false, {1, 25, 80, false}},
      {25, 80, true, {1, 25, 80, false}},
      {40, 132, true, {1, 25, 80, false}},
      // 80x24: rows 1 to 24, or 2 to 25 while row 25 is used.
      {24, 80, false, {1, 24, 80, false}},
      {24, 80, true, {2, 24, 80, false}},
      {24, 100, true, {2, 24, 80, false}},
      // Too small: the notice takes the bottom rows, the rest shows what fits
      // of the top.
      {23, 80, false, {1, 21, 80, true}},
      {23, 80, true, {1, 21, 80, true}},
      {24, 79, false, {1, 22, 79, true}},
      {30, 70, true, {1, 25, 70, true}},
      {26, 70, true, {1, 24, 70, true}},
      {20, 60, false, {1, 18, 60, true}},
      {1, 10, false, {1, 0, 10, true}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ViewFor(c.rows, c.columns, c.bottom_used), c.view)
        << c.columns << "x" << c.rows << (c.bottom_used ? " with row 25 used" : "");
}

TEST(TerminalViewTest, TheSmallestSizeAndTheNotice) {
  EXPECT_FALSE(TooSmall(24, 80));
  EXPECT_TRUE(TooSmall(23, 80));
  EXPECT_TRUE(TooSmall(24, 79));
  // The arguments are rows then columns, while the text names columns first.
  EXPECT_EQ(TooSmallNotice(20, 60),
            (std::vector<std::string>{"Terminal 60x20 is too small: verbed needs 80x24",
                                      "Keys wait for a larger terminal"}));
  // With a single row there is room for the first line only.
  EXPECT_EQ(TooSmallNotice(1, 50), (std::vector<std::string>{"Terminal 50x1 is too small: verbed needs 80x24"}));
}

}  // namespace
}  // namespace host
