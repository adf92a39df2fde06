#pragma once
// In-place editing of one fixed-width text field on the text screen.  While
// editing, the text lives only in the screen cells; the string is read when
// the field is painted (and on Alt-R) and written once, when editing ends.
#include <cstdint>
#include <string>

#include "support/edit_field_state.h"

namespace console {
class Pc;
struct CursorShape;
}  // namespace console

namespace support {

class ScreenAccess;

class FieldEditor {
 public:
  FieldEditor(console::Pc& pc, ScreenAccess& screen) : pc_(pc), screen_(screen) {}
  FieldEditor(const FieldEditor&) = delete;
  FieldEditor& operator=(const FieldEditor&) = delete;

  // Edits Text (its length is the field's width) at Row, Column (from 1).
  // ExitKey 1 on entry resumes the last field with its cursor, 2 resumes it
  // with the cursor put at Column; any other value starts a fresh field.  On
  // return ExitKey holds the field exit code (a control character, a
  // character typed into the last cell, or minus an extended key's scan code)
  // and TrimmedLength the length without trailing blanks.  Of each input
  // only the low 8 bits count.
  void EditField(std::string& Text, int16_t& TrimmedLength, int16_t& ExitKey, int16_t& NumericOnly,
                 int16_t& UpperCase, int16_t& ExitAttribute, int16_t& EditAttribute, int16_t& Row,
                 int16_t& Column);

  const EditFieldState& state() const { return state_; }

 private:
  // The cursor of the call in progress.
  struct Cursor {
    uint8_t row = 0;
    uint8_t column = 0;
  };

  // Sets up a new field; false for an empty Text, which returns at once.
  bool StartField(const std::string& text, uint8_t upper_case, uint8_t edit_attribute, uint8_t row,
                  uint8_t column, Cursor& cursor);
  void ResumeField(bool cursor_at_column, uint8_t column, uint8_t edit_attribute, Cursor& cursor);
  // Runs keys until one ends editing; returns the field exit code.
  int16_t RunKeys(const std::string& text, uint8_t numeric_only, Cursor& cursor);
  void EndField(std::string& text, int16_t exit_code, uint8_t exit_attribute, const Cursor& cursor,
                int16_t& trimmed_length, int16_t& exit_key);

  // Keys of the loop.
  void DeleteAt(const Cursor& cursor);
  // True when the character went into the last cell, which ends editing.
  bool TypeCharacter(uint8_t character, const Cursor& cursor);
  void Paint(const std::string& text, uint8_t attribute);
  void SetAttributes(uint8_t attribute);
  // Cells from the first through the last non-blank one; 0 when all blank.
  uint16_t TrimmedCells();

  console::CursorShape ModeShape() const;
  void RestoreSavedShape();
  uint8_t Capital(uint8_t character) const;
  uint16_t CellOffset(const Cursor& cursor) const;
  uint16_t Port() const;
  // How many characters of Text the remembered field may read or write.
  uint16_t TextCells(const std::string& text) const;

  console::Pc& pc_;
  ScreenAccess& screen_;
  EditFieldState state_;
  // Whether the remembered field can be resumed: a fresh call with an empty
  // Text moves its place but not its width or cursor, which leaves nothing
  // consistent to resume.
  bool resumable_ = false;
};

}  // namespace support
