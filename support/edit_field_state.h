#pragma once
// What the field editor remembers of the last field between calls, so that a
// caller can resume it.  All zero until the first call.
#include <cstdint>

namespace support {

struct EditFieldState {
  uint8_t edit_attribute = 0;     // of the last fresh call; used by Alt-C and Alt-R
  uint8_t upper_case = 0;         // 1: small letters are shown and stored as capitals
  uint8_t first_column = 0;       // linear column of the field's first cell
  uint8_t last_column = 0;        // first column + width - 1
  uint8_t insert = 0;             // 1 insert mode, 0 overwrite mode
  uint16_t first_cell_offset = 0; // byte offset of the first cell in the page
  uint16_t last_cell_offset = 0;  // byte offset of the last cell
  uint16_t length = 0;            // width in cells
  uint8_t stride = 0;             // bytes per screen row
  uint8_t page = 0;               // active display page
  uint16_t page_base = 0;         // paragraph of the page in the screen buffer
  uint8_t cursor_column = 0;      // linear column of the cursor when the last call ended
  uint8_t cursor_row = 0;         // row of the cursor then (the field's row)
  uint8_t saved_cursor_end = 0;   // cursor shape found by the last fresh call
  uint8_t saved_cursor_start = 0;
};

}  // namespace support
