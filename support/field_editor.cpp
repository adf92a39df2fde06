/*
 * Edits a text field directly in the cells of a text-mode screen: the screen is the working copy,
 * and the caller's string is changed only when the call ends. EditField sets up a new field or
 * re-enters the remembered one, RunKeys handles keys until one of them ends the edit, and EndField
 * copies the characters out and restores the cursor shape. Geometry, mode and colour are kept in
 * state_ between calls, so the helpers that touch cells depend on an earlier StartField that
 * succeeded.
 */
#include "support/field_editor.h"

#include <algorithm>

#include "console/pc.h"
#include "support/screen_access.h"

namespace support {
namespace {

constexpr uint16_t kPageLengthWord = 0x4C;  // BIOS data area: bytes per display page
constexpr uint8_t kScreenRows = 25;
constexpr uint8_t kMaxWidth = 255;
constexpr uint8_t kBlank = 32;

// Extended keys the editor handles itself.
constexpr uint8_t kScanAltR = 19;
constexpr uint8_t kScanAltC = 46;
constexpr uint8_t kScanHome = 71;
constexpr uint8_t kScanLeft = 75;
constexpr uint8_t kScanRight = 77;
constexpr uint8_t kScanEnd = 79;
constexpr uint8_t kScanIns = 82;
constexpr uint8_t kScanDel = 83;

constexpr uint8_t kBackspace = 8;

// Only the low byte of a parameter counts: 257 acts as 1, and -1 as 255.
uint8_t Low8(int16_t value) { return static_cast<uint8_t>(value); }

// The character is the low byte and the attribute the high one: a blank in attribute 7 is 0x0720.
uint16_t Cell(uint8_t character, uint8_t attribute) {
  return static_cast<uint16_t>(character | (attribute << 8));
}

// Judges one character at a time, so a sequence that is no number, such as "1-E.", can still be
// typed.
bool IsNumberCharacter(uint8_t character) {
  return (character >= '0' && character <= '9') || character == '-' || character == '+' || character == '.' ||
         character == 'E' || character == 'e';
}

}  // namespace

void FieldEditor::EditField(std::string& Text, int16_t& TrimmedLength, int16_t& ExitKey, int16_t& NumericOnly,
                            int16_t& UpperCase, int16_t& ExitAttribute, int16_t& EditAttribute, int16_t& Row,
                            int16_t& Column) {
  // Read now because ExitKey also carries the result and is overwritten by EndField. 1 resumes at
  // the old cursor, 2 resumes at Column, and other values start a fresh field.
  const uint8_t selector = Low8(ExitKey);
  Cursor cursor;
  // A resume needs a field to resume: none has been edited yet, or the last
  // fresh call had an empty Text and moved the remembered place without a
  // width or cursor to go with it.  Either way the call starts afresh.
  if ((selector == 1 || selector == 2) && resumable_ && state_.length != 0) {
    ResumeField(selector == 2, Low8(Column), Low8(EditAttribute), cursor);
  } else if (!StartField(Text, Low8(UpperCase), Low8(EditAttribute), Low8(Row), Low8(Column), cursor)) {
    // An empty Text ends the call here, with TrimmedLength and ExitKey left as the caller passed
    // them.
    return;
  }
  const int16_t exit_code = RunKeys(Text, Low8(NumericOnly), cursor);
  EndField(Text, exit_code, Low8(ExitAttribute), cursor, TrimmedLength, ExitKey);
}

bool FieldEditor::StartField(const std::string& text, uint8_t upper_case, uint8_t edit_attribute, uint8_t row,
                             uint8_t column, Cursor& cursor) {
  if (screen_.VideoSegment() == 0) screen_.DetectAdapter();
  console::VideoBios& bios = pc_.bios();

  uint8_t mode = 0;
  uint8_t columns = 0;
  uint8_t page = 0;
  bios.GetVideoMode(mode, columns, page);
  // An 8-bit stride holds at most 127 columns.
  columns = std::clamp<uint8_t>(columns, 1, 127);
  state_.stride = static_cast<uint8_t>(2 * columns);
  state_.page = page;

  console::CursorShape shape;
  uint8_t cursor_row = 0;
  uint8_t cursor_column = 0;
  bios.ReadCursor(page, shape, cursor_row, cursor_column);
  state_.saved_cursor_start = shape.start;
  state_.saved_cursor_end = shape.end;
  // Five scan lines or more is the insert-mode cursor.
  state_.insert = static_cast<int8_t>(static_cast<uint8_t>(shape.end - shape.start)) >= 4 ? 1 : 0;

  // A position off the screen is moved onto its nearest edge, so the field
  // always starts on a visible cell.
  row = std::clamp<uint8_t>(row, 1, kScreenRows);
  column = std::clamp<uint8_t>(column, 1, columns);
  cursor.row = static_cast<uint8_t>(row - 1);
  cursor.column = static_cast<uint8_t>(column - 1);
  state_.first_column = cursor.column;
  state_.last_column = cursor.column;
  state_.first_cell_offset = CellOffset(cursor);

  const uint16_t page_length = bios.ReadBiosDataWord(kPageLengthWord);
  // Segments count in units of 16 bytes, so with 4096-byte pages, page 2 starts 512 above the
  // video segment.
  state_.page_base =
      static_cast<uint16_t>(screen_.VideoSegment() + page * static_cast<uint16_t>(page_length / 16));
  state_.upper_case = upper_case;
  state_.edit_attribute = edit_attribute;

  if (text.empty()) {
    RestoreSavedShape();
    resumable_ = false;
    return false;
  }

  // The width is cut to what fits: at most 255 cells, ending within the
  // first 256 cells of its row (the linear column is 8 bits), and ending on
  // the page (at least the screen, whatever the page length reads).
  const uint32_t page_cells = std::max<uint32_t>(page_length / 2u, uint32_t{kScreenRows} * columns);
  const uint32_t start_cell = uint32_t{cursor.row} * columns + cursor.column;
  // The start cell lies on the screen, so the subtraction cannot wrap and the width is at least 1.
  // With 80 columns, 4096-byte pages and a field at row 25, column 71, the start cell is 24 * 80 +
  // 70 = 1990 of 2048, and a text of 100 characters is cut to 58.
  const std::size_t width = std::min<std::size_t>({text.size(), kMaxWidth, 256u - cursor.column,
                                                    page_cells - start_cell});
  state_.length = static_cast<uint16_t>(width);
  state_.last_column = static_cast<uint8_t>(state_.first_column + state_.length - 1);

  // Paint takes its position, width and capitals rule from state_, so those must be set before
  // this.
  Paint(text, edit_attribute);
  state_.last_cell_offset = static_cast<uint16_t>(state_.first_cell_offset + 2 * (state_.length - 1));
  resumable_ = true;
  return true;
}

void FieldEditor::ResumeField(bool cursor_at_column, uint8_t column, uint8_t edit_attribute, Cursor& cursor) {
  cursor.row = state_.cursor_row;
  cursor.column = state_.cursor_column;
  if (cursor_at_column) {
    // Column counts from 1 along the row, and a place outside the field goes to an end of it. 0
    // wraps to 255 and so lands on the last cell.
    cursor.column = std::clamp(static_cast<uint8_t>(column - 1), state_.first_column, state_.last_column);
  }
  // Only attribute bytes are rewritten; the characters still on the screen are the text being
  // resumed. state_.edit_attribute keeps the value of the fresh call.
  SetAttributes(edit_attribute);
}

int16_t FieldEditor::RunKeys(const std::string& text, uint8_t numeric_only, Cursor& cursor) {
  console::VideoBios& bios = pc_.bios();
  const console::Keyboard::TextEntry text_entry(pc_.keyboard());
  // Both start true so that the shape and position are set before the first key is awaited; after
  // that the BIOS is called only when one of them has changed.
  bool set_shape = true;
  bool place_cursor = true;
  for (;;) {
    if (set_shape) {
      bios.SetCursorShape(ModeShape());
      set_shape = false;
      place_cursor = true;
    }
    if (place_cursor) {
      bios.SetCursorPosition(state_.page, cursor.row, cursor.column);
      place_cursor = false;
    }
    const console::PcKey key = pc_.keyboard().BiosWaitForKey();
    const bool on_first = cursor.column == state_.first_column;
    const bool on_last = cursor.column == state_.last_column;

    // Must be tested before the control characters, whose range includes 8 and would end the edit.
    if (key.character == kBackspace) {
      if (on_first) return kBackspace;
      --cursor.column;
      DeleteAt(cursor);
      place_cursor = true;
      continue;
    }
    // Control characters end the edit with their own code, as Enter does with 13. Character 0
    // falls through to the scan codes, which are returned negated, so the two kinds of exit cannot
    // be confused.
    if (key.character >= 1 && key.character <= 31) return key.character;
    if (key.character >= 32) {
      if (numeric_only == 1 && !IsNumberCharacter(key.character)) continue;
      // A character typed in the last cell is stored and also ends the edit, with the cursor still
      // on that cell. The exit code is the character as stored, capital if so set.
      if (TypeCharacter(key.character, cursor)) return Capital(key.character);
      ++cursor.column;
      place_cursor = true;
      continue;
    }

    switch (key.scan) {
      case kScanLeft:
        if (on_first) return -kScanLeft;
        --cursor.column;
        break;
      case kScanRight:
        if (on_last) return -kScanRight;
        ++cursor.column;
        break;
      case kScanHome:
        cursor.column = state_.first_column;
        break;
      case kScanEnd: {
        // End goes to the cell after the last non-blank one: with the first column at 5 and 4
        // cells in use, that is column 9. A full field has no such cell, so the last one is used.
        const uint16_t cells = TrimmedCells();
        if (cells == 0) {
          cursor.column = state_.first_column;
        } else if (cells == state_.length) {
          cursor.column = state_.last_column;
        } else {
          cursor.column = static_cast<uint8_t>(state_.first_column + cells);
        }
        break;
      }
      case kScanDel:
        DeleteAt(cursor);
        break;
      case kScanIns:
        state_.insert = state_.insert == 1 ? 0 : 1;
        set_shape = true;
        continue;
      case kScanAltC:
        screen_.FillScreenCells(Port(), state_.page_base, state_.first_cell_offset, state_.length,
                                Cell(kBlank, state_.edit_attribute));
        cursor.column = state_.first_column;
        break;
      case kScanAltR:
        // The string is not touched until EndField, so this brings back the text as it was when
        // the current call began.
        Paint(text, state_.edit_attribute);
        continue;  // the cursor has not moved
      default:
        return static_cast<int16_t>(-static_cast<int>(key.scan));
    }
    place_cursor = true;
  }
}

void FieldEditor::EndField(std::string& text, int16_t exit_code, uint8_t exit_attribute, const Cursor& cursor,
                           int16_t& trimmed_length, int16_t& exit_key) {
  state_.cursor_row = cursor.row;
  state_.cursor_column = cursor.column;
  exit_key = exit_code;
  trimmed_length = static_cast<int16_t>(TrimmedCells());

  uint16_t offset = state_.first_cell_offset;
  // Trailing blanks are copied too and the string keeps its size; characters beyond the field's
  // width stay as they were.
  const uint16_t cells = TextCells(text);
  for (uint16_t index = 0; index < cells; ++index) {
    const uint16_t cell = screen_.ReadScreenCell(Port(), state_.page_base, offset);
    text[index] = static_cast<char>(cell & 0xFF);
  }
  SetAttributes(exit_attribute);
  RestoreSavedShape();
}

void FieldEditor::DeleteAt(const Cursor& cursor) {
  const uint16_t offset = CellOffset(cursor);
  // In a field over columns 0 to 9 with the cursor at 3, the 6 cells from 4 to 9 move one place
  // left. On the last cell the count is 0 and only the blanking below has an effect.
  screen_.MoveScreenCells(Port(), state_.page_base, static_cast<uint16_t>(offset + 2), offset,
                          static_cast<uint16_t>(state_.last_column - cursor.column), false);
  // A copy is passed so that the call cannot disturb the remembered offset.
  uint16_t last = state_.last_cell_offset;
  screen_.WriteScreenByte(Port(), state_.page_base, last, kBlank);
}

bool FieldEditor::TypeCharacter(uint8_t character, const Cursor& cursor) {
  uint16_t offset = CellOffset(cursor);
  const bool on_last = cursor.column == state_.last_column;
  if (state_.insert == 1 && !on_last) {
    // From the end backwards, so nothing is lost but the last cell's character.
    screen_.MoveScreenCells(Port(), state_.page_base, offset, static_cast<uint16_t>(offset + 2),
                            static_cast<uint16_t>(state_.last_column - cursor.column), true);
  }
  // Only the character byte is written, so the cell keeps its attribute.
  screen_.WriteScreenByte(Port(), state_.page_base, offset, Capital(character));
  return on_last;
}

void FieldEditor::Paint(const std::string& text, uint8_t attribute) {
  uint16_t offset = state_.first_cell_offset;
  const uint16_t cells = TextCells(text);
  // The loop does not step the offset itself; it relies on WriteScreenCell to move it on.
  for (uint16_t index = 0; index < cells; ++index) {
    const uint8_t character = Capital(static_cast<uint8_t>(text[index]));
    screen_.WriteScreenCell(Port(), state_.page_base, offset, Cell(character, attribute));
  }
}

void FieldEditor::SetAttributes(uint8_t attribute) {
  // Attributes are the odd bytes of the cells, hence the start at 1.
  uint16_t offset = static_cast<uint16_t>(state_.first_cell_offset + 1);
  for (uint16_t index = 0; index < state_.length; ++index) {
    screen_.WriteScreenByte(Port(), state_.page_base, offset, attribute);
    ++offset;  // past the next character byte
  }
}

// Counts the cells up to the last non-blank one by reading back from the end: five cells holding "
// AB  " give 3. If all are blank the offset may wrap below zero, but the loop ends before it is
// used.
uint16_t FieldEditor::TrimmedCells() {
  uint16_t cells = state_.length;
  uint16_t offset = state_.last_cell_offset;
  while (cells > 0) {
    uint16_t place = offset;
    if (screen_.ReadScreenByte(Port(), state_.page_base, place) != kBlank) break;
    --cells;
    offset = static_cast<uint16_t>(offset - 2);
  }
  return cells;
}

console::CursorShape FieldEditor::ModeShape() const {
  // Monochrome adapters have 14-line cells, the others 8-line ones.
  const bool mono_cells = screen_.AdapterClass() == 1 || screen_.AdapterClass() == 2;
  // The insert shapes span at least 4 lines and the overwrite ones 1, which agrees with the test
  // StartField makes on the shape it finds.
  if (state_.insert == 1) return mono_cells ? console::CursorShape{6, 13} : console::CursorShape{3, 7};
  return mono_cells ? console::CursorShape{12, 13} : console::CursorShape{6, 7};
}

void FieldEditor::RestoreSavedShape() {
  pc_.bios().SetCursorShape(console::CursorShape{state_.saved_cursor_start, state_.saved_cursor_end});
}

uint8_t FieldEditor::Capital(uint8_t character) const {
  // Only the 26 unaccented letters change, 'a' (97) becoming 65; character codes above 127 pass
  // through.
  if (state_.upper_case == 1 && character >= 'a' && character <= 'z') return static_cast<uint8_t>(character - 32);
  return character;
}

uint16_t FieldEditor::CellOffset(const Cursor& cursor) const {
  // A linear column beyond the row's width runs on into the next row: with a stride of 160, row 2
  // and column 85 give 490, the same cell as row 3, column 5.
  return static_cast<uint16_t>(cursor.row * state_.stride + cursor.column * 2);
}

uint16_t FieldEditor::Port() const { return screen_.SnowPort(); }

uint16_t FieldEditor::TextCells(const std::string& text) const {
  // A resume call may hand in a shorter Text than the remembered field: the
  // copy back and Alt-R then cover only the cells that Text has room for.
  return static_cast<uint16_t>(std::min<std::size_t>(state_.length, text.size()));
}

}  // namespace support
