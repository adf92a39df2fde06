#pragma once
// The output half of the terminal host: keeps the rows of the PC's 80x25
// page that TerminalView picks for the terminal's size in an ncurses window
// at its top left (with a notice when the terminal is too small), and shows
// the PC cursor with its shape.
//
// Each Show looks only at the rows of video memory changed since the last
// one, puts only the cells that differ from the painted copy into the
// window, and lets ncurses send what differs from the terminal in one write
// from its output buffer (a change of the cursor's visibility or shape
// follows in a second).  Needs a current ncurses screen (newterm) from
// Setup to Teardown.
#include <array>
#include <cstdint>
#include <string>

#include "host/cell_look.h"
#include "host/terminal_view.h"

struct _win_st;  // ncurses WINDOW

namespace console {
class Pc;
}

namespace host {

class ScreenPainter {
 public:
  ScreenPainter() = default;
  ScreenPainter(const ScreenPainter&) = delete;
  ScreenPainter& operator=(const ScreenPainter&) = delete;
  ~ScreenPainter();

  // `utf8`: the terminal takes UTF-8, so glyphs go out as themselves;
  // otherwise those of the locale's charset do and the rest as ASCII
  // stand-ins.  `output_fd` is where ncurses writes (the cursor shape goes
  // there too).
  void Setup(bool utf8, int output_fd);
  void Teardown();

  // Brings the terminal up to date with the page and cursor of `pc`.
  void Show(const console::Pc& pc);
  // The terminal has a new size (ncurses already knows it).
  void Resized();
  // The terminal's contents and cursor are unknown (after a stop): the
  // next Show repaints everything and sends the cursor again.
  void Invalidate();

  // What gives the terminal back after a fatal signal: attributes, cursor
  // and main screen; the second also resets the cursor shape.
  std::string RestoreBytes() const;
  std::string RestoreBytesWithShape() const;
  // The cursor shape was changed at some point (so it must be reset).
  bool shape_changed() const { return shape_changed_; }
  // Sent after ncurses has given the terminal back.
  const std::string& shape_reset() const { return shape_reset_; }

  ColourMode colour_mode() const { return colour_mode_; }

 private:
  void SetUpColours();
  void SetUpGlyphs();
  void MakeWindow(const TerminalView& view);
  void PaintCells(const console::Pc& pc);
  void PaintCell(int row, int column, uint8_t character, uint8_t attribute);
  void ShowNotice(const TerminalView& view, int rows, int columns);
  // What shows the cursor as wanted, given what the terminal was last told
  // (which it then takes as told); empty when nothing changes.
  std::string CursorSequences(bool visible, bool tall);

  bool set_up_ = false;
  bool utf8_ = true;
  int output_fd_ = -1;
  ColourMode colour_mode_ = ColourMode::kNone;
  // What each byte of the page is drawn as.
  std::array<wchar_t, 256> glyphs_{};
  _win_st* window_ = nullptr;
  _win_st* notice_ = nullptr;
  // The part of the page in the window: PC rows view_.first_pc_row
  // onwards at window rows 0 onwards.
  TerminalView view_{1, 0, 0, false};
  // Cells as last put into the window (character | attribute << 8);
  // kUnpainted where the window's cell is not known to match.
  static constexpr uint32_t kUnpainted = 0xFFFFFFFFu;
  std::array<uint32_t, 80 * 25> painted_{};
  // Video memory's write count when the window was last brought up to date,
  // and where the page was then.
  uint64_t painted_stamp_ = 0;
  std::size_t painted_page_ = 0;
  bool paint_all_ = true;
  bool clear_outside_ = true;

  // The cursor as the terminal was last told.
  bool cursor_known_ = false;
  bool cursor_visible_ = true;
  bool cursor_tall_ = false;
  bool shape_changed_ = false;
  std::string underline_shape_;  // DECSCUSR or terminfo Ss; empty: none
  std::string block_shape_;
  std::string shape_reset_;
  std::string hide_cursor_;  // terminfo civis, cnorm and cvvis
  std::string normal_cursor_;
  std::string very_visible_cursor_;
};

}  // namespace host
