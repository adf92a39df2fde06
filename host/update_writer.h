#pragma once
// Builds the bytes of one screen update for a terminal: cursor moves,
// attribute and colour changes, glyphs and erases, all into one buffer that
// the caller sends with a single write.
//
// It keeps what the terminal was last told (the cursor's cell, or that it
// is unknown; the current attributes and colours) and picks the shortest of
// the moves the description offers.  After a glyph in the last column the
// cursor is taken as unknown, since terminals differ in where it then is.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "host/terminal_caps.h"

namespace host {

// Attributes and colours of the glyphs written next.
struct Rendition {
  int16_t foreground = -1;  // ANSI colour number; -1: the terminal's own
  int16_t background = -1;
  bool bold = false;
  bool blink = false;
  bool reverse = false;
  bool operator==(const Rendition&) const = default;
};

class UpdateWriter {
 public:
  explicit UpdateWriter(TerminalCaps caps = {});

  const TerminalCaps& caps() const { return caps_; }
  // The terminal's size, for its last row and column.
  void SetSize(int rows, int columns);
  // Nothing is known any more of the terminal's cursor or attributes.
  void Forget();

  bool cursor_known() const { return cursor_known_; }
  int row() const { return row_; }
  int column() const { return column_; }
  // Whether what is written next comes in `rendition` without a change.
  bool InRendition(const Rendition& rendition) const { return rendition_known_ && rendition_ == rendition; }

  // The buffer so far; taking it empties it, clearing keeps its room.
  const std::string& bytes() const { return out_; }
  std::string Take();
  void ClearBytes() { out_.clear(); }
  // Sequences that change nothing the writer keeps (the cursor's look).
  void Append(std::string_view bytes) { out_ += bytes; }
  void Prepend(std::string_view bytes) { out_.insert(0, bytes); }

  // Blank screen in the terminal's own colours, the cursor at the top left.
  void ClearScreen();
  void ResetAttributes();
  void SetRendition(const Rendition& wanted) {
    if (!InRendition(wanted)) ChangeRendition(wanted);
  }
  // The bytes MoveTo would send (0 when the cursor is already there).
  std::size_t MoveCost(int row, int column) const;
  void MoveTo(int row, int column) {
    if (!cursor_known_ || row != row_ || column != column_) Move(row, column);
  }
  // One glyph at the cursor, which moves on.  False when the cell cannot be
  // written without scrolling (the bottom right corner of a terminal that
  // wraps at once and cannot switch that off); nothing is sent then.
  bool Put(std::string_view glyph) {
    if (column_ >= columns_ - 1) return PutInLastColumn(glyph);
    out_ += glyph;
    ++column_;
    return true;
  }
  // Erases from the cursor to the end of its row (in the current
  // background where the terminal does that); the cursor stays.
  void EraseToEndOfLine();

 private:
  void ChangeRendition(const Rendition& wanted);
  void Move(int row, int column);
  bool PutInLastColumn(std::string_view glyph);

  enum class Way : uint8_t { kNone, kAddress, kReturn, kLeft1, kLeft, kRight1, kRight, kColumn, kRow };
  struct Choice {
    Way way = Way::kNone;
    std::size_t cost = 0;
  };
  Choice ChooseMove(int row, int column) const;

  TerminalCaps caps_;
  std::string out_;
  int rows_ = 25;
  int columns_ = 80;
  bool cursor_known_ = false;
  int row_ = 0;
  int column_ = 0;
  bool rendition_known_ = false;
  Rendition rendition_;
};

}  // namespace host
