#pragma once
// Which rows of the PC's 80x25 screen a terminal of a given size shows.
//
// 80x25 and larger show everything.  80x24, the most common size, shows
// rows 1 to 24 while row 25 is blank (the entry screen never writes it) and
// rows 2 to 25 as soon as row 25 holds anything (a scroll at the bottom, an
// error stop's report), so that no text is ever hidden.  Anything smaller
// is too small: what fits of the top of the screen is shown with a notice in
// the bottom rows, and keys are not acted on until the terminal is larger
// again.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace host {

inline constexpr int kMinimumRows = 24;
inline constexpr int kMinimumColumns = 80;

struct TerminalView {
  int first_pc_row = 1;  // the PC row on the terminal's top row (1 or 2)
  int rows = 25;         // PC rows shown, from first_pc_row
  int columns = 80;      // PC columns shown, from the first
  bool too_small = false;
  bool operator==(const TerminalView&) const = default;
};

bool TooSmall(int terminal_rows, int terminal_columns);

// `bottom_row_used`: PC row 25 shows something (see BottomRowUsed).
TerminalView ViewFor(int terminal_rows, int terminal_columns, bool bottom_row_used);

// Whether PC row 25 of `page` (80x25 cells, character then attribute) would
// show anything on the terminal: a character that is not blank, a blank on
// a background other than black, or the visible cursor.
bool BottomRowUsed(std::span<const uint8_t> page, int cursor_cell, bool cursor_visible);

// The lines of the too-small notice for a terminal of that size, the most
// important first; as many as the terminal has rows for, at most two.
std::vector<std::string> TooSmallNotice(int terminal_rows, int terminal_columns);

}  // namespace host
