#pragma once
// A terminal emulator's idea of the screen (libvterm): what a person would
// see after the given output, cell by cell, with the cursor's place, shape
// and visibility.
#include <string>
#include <string_view>

#include <vterm.h>

namespace host {

class TerminalModel {
 public:
  TerminalModel(int rows, int columns);
  ~TerminalModel();
  TerminalModel(const TerminalModel&) = delete;
  TerminalModel& operator=(const TerminalModel&) = delete;

  void Feed(std::string_view bytes);
  // What the terminal answers (to a query of the program); emptied.
  std::string TakeReplies();

  // The terminal made larger or smaller, as an emulator's window is; what
  // it shows is kept where it fits.
  void Resize(int rows, int columns);

  int rows() const { return rows_; }
  int columns() const { return columns_; }
  // 0-based.
  VTermScreenCell Cell(int row, int column) const;
  // The row as UTF-8, trailing blanks cut; an empty cell reads as a blank.
  std::string RowText(int row) const;
  std::string Text() const;  // all rows, one per line
  bool Contains(std::string_view utf8) const;

  struct Cursor {
    int row = 0;
    int column = 0;
    bool visible = true;
    int shape = VTERM_PROP_CURSORSHAPE_BLOCK;
    bool blink = false;
    bool operator==(const Cursor&) const = default;
  };
  Cursor cursor() const;
  bool alternate_screen() const { return alternate_screen_; }

 private:
  static int OnTermProp(VTermProp prop, VTermValue* value, void* user);
  static void OnOutput(const char* bytes, size_t length, void* user);

  int rows_;
  int columns_;
  VTerm* vterm_ = nullptr;
  VTermScreen* screen_ = nullptr;
  VTermScreenCallbacks callbacks_{};
  Cursor cursor_props_;
  bool alternate_screen_ = false;
  std::string replies_;
};

// "row,column visible shape blink" for failure messages.
std::string Describe(const TerminalModel::Cursor& cursor);

}  // namespace host
