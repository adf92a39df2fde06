/*
 * Feeds output bytes to libvterm and answers questions about the resulting screen. Cells and the
 * cursor's position are read from the emulator on demand, while the cursor's visibility, blink and
 * shape and the alternate-screen flag arrive through a callback and are remembered here. The
 * callbacks run inside the calls that drive the emulator, such as Feed, so an answer meant for the
 * program waits in replies_ until TakeReplies hands it over.
 */
#include "vterm/terminal_model.h"

#include <stdexcept>

namespace host {
namespace {

// The lead byte carries the top bits and each following byte six more: U+00DC becomes C3 9C,
// U+2190 becomes E2 86 90.
void AppendUtf8(std::string& out, uint32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

}  // namespace

TerminalModel::TerminalModel(int rows, int columns) : rows_(rows), columns_(columns) {
  vterm_ = vterm_new(rows, columns);
  if (vterm_ == nullptr) throw std::runtime_error("vterm_new failed");
  vterm_set_utf8(vterm_, 1);
  vterm_output_set_callback(vterm_, &TerminalModel::OnOutput, this);
  screen_ = vterm_obtain_screen(vterm_);
  callbacks_.settermprop = &TerminalModel::OnTermProp;
  // libvterm keeps the pointer, not a copy, so the table is a member that lives as long as the
  // emulator.
  vterm_screen_set_callbacks(screen_, &callbacks_, this);
  vterm_screen_enable_altscreen(screen_, 1);
  // Comes after the callbacks are set, because the reset reports the starting cursor properties
  // through OnTermProp.
  vterm_screen_reset(screen_, 1);
}

// Frees the screen too, which belongs to the emulator.
TerminalModel::~TerminalModel() { vterm_free(vterm_); }

void TerminalModel::Resize(int rows, int columns) {
  vterm_set_size(vterm_, rows, columns);
  rows_ = rows;
  columns_ = columns;
}

int TerminalModel::OnTermProp(VTermProp prop, VTermValue* value, void* user) {
  auto* self = static_cast<TerminalModel*>(user);
  switch (prop) {
    case VTERM_PROP_CURSORVISIBLE: self->cursor_props_.visible = value->boolean != 0; break;
    case VTERM_PROP_CURSORBLINK: self->cursor_props_.blink = value->boolean != 0; break;
    case VTERM_PROP_CURSORSHAPE: self->cursor_props_.shape = value->number; break;
    case VTERM_PROP_ALTSCREEN: self->alternate_screen_ = value->boolean != 0; break;
    default: break;
  }
  // Nonzero tells libvterm that the property was accepted.
  return 1;
}

void TerminalModel::OnOutput(const char* bytes, size_t length, void* user) {
  static_cast<TerminalModel*>(user)->replies_.append(bytes, length);
}

void TerminalModel::Feed(std::string_view bytes) { vterm_input_write(vterm_, bytes.data(), bytes.size()); }

std::string TerminalModel::TakeReplies() {
  std::string replies;
  // The swap leaves the member empty, so no reply is handed out twice.
  replies.swap(replies_);
  return replies;
}

VTermScreenCell TerminalModel::Cell(int row, int column) const {
  VTermScreenCell cell{};
  vterm_screen_get_cell(screen_, VTermPos{row, column}, &cell);
  return cell;
}

std::string TerminalModel::RowText(int row) const {
  std::string text;
  // Length in bytes up to the last non-blank cell. The cells "a", empty, "b", empty build "a b "
  // with kept at 3, so the row reads "a b".
  std::size_t kept = 0;
  for (int column = 0; column < columns_; ++column) {
    const VTermScreenCell cell = Cell(row, column);
    if (cell.chars[0] == 0) {
      text += ' ';
      continue;
    }
    for (int i = 0; i < VTERM_MAX_CHARS_PER_CELL && cell.chars[i] != 0; ++i) AppendUtf8(text, cell.chars[i]);
    if (cell.chars[0] != ' ') kept = text.size();
  }
  text.resize(kept);
  return text;
}

std::string TerminalModel::Text() const {
  std::string text;
  for (int row = 0; row < rows_; ++row) text += RowText(row) + "\n";
  return text;
}

// Searches row by row, so a text that wraps onto the next row is not found.
bool TerminalModel::Contains(std::string_view utf8) const {
  for (int row = 0; row < rows_; ++row)
    if (RowText(row).find(utf8) != std::string::npos) return true;
  return false;
}

// Joins the remembered properties with the position, which is asked for afresh at each call.
TerminalModel::Cursor TerminalModel::cursor() const {
  Cursor cursor = cursor_props_;
  VTermPos position{};
  vterm_state_get_cursorpos(vterm_obtain_state(vterm_), &position);
  cursor.row = position.row;
  cursor.column = position.col;
  return cursor;
}

std::string Describe(const TerminalModel::Cursor& cursor) {
  const char* shape = cursor.shape == VTERM_PROP_CURSORSHAPE_BLOCK       ? "block"
                      : cursor.shape == VTERM_PROP_CURSORSHAPE_UNDERLINE ? "underline"
                      : cursor.shape == VTERM_PROP_CURSORSHAPE_BAR_LEFT  ? "bar"
                                                                         : "?";
  return std::to_string(cursor.row) + "," + std::to_string(cursor.column) + (cursor.visible ? " shown " : " hidden ") +
         shape + (cursor.blink ? " blinking" : " steady");
}

}  // namespace host
