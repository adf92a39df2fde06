/*
 * Decides which rows and columns of the PC screen a terminal shows, from sizes and page bytes
 * alone, with no state kept. The result of BottomRowUsed is meant to be passed to ViewFor, which
 * takes the rows of TooSmallNotice off the space for the picture.
 */
#include "host/terminal_view.h"

#include <algorithm>

namespace host {
namespace {

constexpr int kPcRows = 25;
constexpr int kPcColumns = 80;

// Text in its own background colour counts as blank. Bit 7 is left out of the comparison, so 0x80
// is black on black, while 0x11 still shows because its background is blue.
bool ShowsBlank(uint8_t character, uint8_t attribute) {
  const bool blank_glyph = character == 0 || character == ' ' || character == 0xFF ||
                           (attribute & 0x0F) == ((attribute >> 4) & 0x07);
  return blank_glyph && (attribute & 0x70) == 0;
}

}  // namespace

bool TooSmall(int terminal_rows, int terminal_columns) {
  return terminal_rows < kMinimumRows || terminal_columns < kMinimumColumns;
}

// With 24 rows, a used bottom row gives first row 2 and 24 rows (2 to 25); otherwise rows 1 to 24.
// With 20 rows the notice takes 2 and 18 remain.
TerminalView ViewFor(int terminal_rows, int terminal_columns, bool bottom_row_used) {
  TerminalView view;
  view.too_small = TooSmall(terminal_rows, terminal_columns);
  const int notice_rows = view.too_small ? static_cast<int>(TooSmallNotice(terminal_rows, terminal_columns).size()) : 0;
  const int available = std::max(0, terminal_rows - notice_rows);
  // A terminal that is too small shows the top of the screen: it is only
  // there until the terminal is made larger.
  view.first_pc_row = !view.too_small && available < kPcRows && bottom_row_used ? 2 : 1;
  view.rows = std::min(available, kPcRows - view.first_pc_row + 1);
  view.columns = std::clamp(terminal_columns, 0, kPcColumns);
  return view;
}

bool BottomRowUsed(std::span<const uint8_t> page, int cursor_cell, bool cursor_visible) {
  constexpr int kFirstCell = (kPcRows - 1) * kPcColumns;
  // Checked before the page size, so a visible cursor in cells 1920 to 1999 counts even with a
  // short page.
  if (cursor_visible && cursor_cell >= kFirstCell && cursor_cell < kPcRows * kPcColumns) return true;
  if (page.size() < std::size_t{kPcRows} * kPcColumns * 2) return false;
  for (int cell = kFirstCell; cell < kPcRows * kPcColumns; ++cell) {
    const auto at = static_cast<std::size_t>(cell) * 2;
    if (!ShowsBlank(page[at], page[at + 1])) return true;
  }
  return false;
}

std::vector<std::string> TooSmallNotice(int terminal_rows, int terminal_columns) {
  std::vector<std::string> lines;
  if (terminal_rows <= 0) return lines;
  lines.push_back("Terminal " + std::to_string(terminal_columns) + "x" + std::to_string(terminal_rows) +
                  " is too small: verbed needs " + std::to_string(kMinimumColumns) + "x" +
                  std::to_string(kMinimumRows));
  // A single row has space only for the size message.
  if (terminal_rows >= 2) lines.push_back("Keys wait for a larger terminal");
  return lines;
}

}  // namespace host
