#pragma once
// Positioned text output on the 80x25 screen with the placement rules of the
// console: items that do not fit move to the next row, line breaks scroll
// rows 1 to 24, a few control characters act instead of showing.  Row 25 is
// never written.  All output uses attribute 7.
#include <cstdint>
#include <string>
#include <string_view>

namespace console {

class Pc;

class TextConsole {
 public:
  static constexpr uint8_t kAttribute = 7;
  static constexpr int kTextRows = 24;
  static constexpr int kColumns = 80;

  explicit TextConsole(Pc& pc) : pc_(pc) {}

  // Row 1-25, column 1-80; show: -1 leaves the mark alone, 0 hides, 1 shows.
  void MoveCursor(int row, int column, int show = -1);
  void PrintText(std::string_view text, bool line_end);
  void PrintNumber(int16_t value, bool line_end);
  void PrintNumber(int32_t value, bool line_end);
  void PrintSpaces(int n);
  void ClearScreen();
  void SoundBell();
  // Output of the error stop: characters at the cursor without the item rule.
  void PrintPlain(std::string_view text);
  void LineBreak();

  int row() const { return row_; }
  int column() const { return column_; }

  // The number text: sign (blank or "-"), digits, one blank.
  static std::string NumberText(int64_t value);

 private:
  void Touch();  // the first screen operation hides the cursor mark
  // The control characters that act (bell, tab, line ends, cursor moves,
  // clear) instead of showing.
  static bool ActsInstead(uint8_t c);
  void PutCharacter(uint8_t c);
  void PutCell(uint8_t c);
  void ScrollUp();
  void BlankRow(int row);
  void SyncBiosCursor();

  Pc& pc_;
  int row_ = 1;
  int column_ = 1;
  bool touched_ = false;
};

}  // namespace console
