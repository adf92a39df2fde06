#pragma once
// The output half of the terminal host: shows the rows of the PC's 80x25
// page that TerminalView picks for the terminal's size at its top left
// (with a notice when the terminal is too small), and the PC cursor with
// its shape.
//
// Each Show looks only at the rows of video memory changed since the last
// one, compares their cells with the copy of what the terminal was sent,
// and sends what differs, with the cursor's place and look, in one write.
// The bytes are made here from the terminal's description
// (UpdateWriter): ncurses reads the description, sets the terminal's modes
// and gives it back, but its own screen updates cost far more than a
// comparison of the cells the console changed.  Needs a current ncurses
// screen (newterm) from Setup to Teardown.
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "host/cell_look.h"
#include "host/terminal_view.h"
#include "host/update_writer.h"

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
  // stand-ins.  `output_fd` is the terminal.
  void Setup(bool utf8, int output_fd);
  void Teardown();

  // Brings the terminal up to date with the page and cursor of `pc`.
  void Show(const console::Pc& pc);
  // The terminal has a new size (ncurses already knows it).
  void Resized();
  // The terminal's contents and cursor are unknown (after a stop): the
  // next Show repaints everything and sends the cursor again.
  void Invalidate();

  // What leaves the terminal in its own attributes with the cursor shown,
  // before ncurses gives it back (endwin); the cursor's shape follows after.
  std::string LeaveBytes() const;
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
  // A glyph's bytes in the terminal's charset.
  struct Glyph {
    char bytes[7] = {};
    uint8_t size = 0;
    std::string_view view() const { return {bytes, size}; }
  };

  void SetUpColours();
  void SetUpGlyphs();
  void SetUpRenditions();
  // What a cell of the page shows on the terminal: glyph and rendition.
  uint32_t Shown(uint8_t character, uint8_t attribute) const;
  void PaintRows(const console::Pc& pc);
  // `changed_blocks`: bit b set where cells 16b to 16b+15 may have changed.
  // Answers the blocks with a cell that could not be sent.
  unsigned PaintRow(std::span<const uint8_t> cells, int pc_row, int row, unsigned changed_blocks);
  // Moves to (row, column), writing the cells on the way where that is
  // shorter than a move.
  void MoveOver(std::span<const uint8_t> cells, int row, int column);
  void ShowNotice(const TerminalView& view, int rows, int columns);
  // What shows the cursor as wanted, given what the terminal was last told
  // (which it then takes as told); empty when nothing changes.
  std::string CursorSequences(bool visible, bool tall);

  bool set_up_ = false;
  bool utf8_ = true;
  int output_fd_ = -1;
  ColourMode colour_mode_ = ColourMode::kNone;
  UpdateWriter writer_;
  // What each byte of the page is drawn as.
  std::array<Glyph, 256> glyphs_{};
  // The rendition of each attribute, as an index into renditions_; 0 is the
  // terminal's own (what it erases to).
  std::array<uint8_t, 256> rendition_of_{};
  std::array<bool, 256> blank_{};
  std::vector<Rendition> renditions_;
  // The part of the page on the terminal: PC rows view_.first_pc_row
  // onwards at terminal rows 0 onwards.
  TerminalView view_{1, 0, 0, false};
  int terminal_columns_ = 0;
  // Cells as the terminal shows them (Shown); kUnpainted where that is not
  // known.
  static constexpr uint32_t kUnpainted = 0xFFFFFFFFu;
  std::array<uint32_t, 80 * 25> painted_{};
  // The page's bytes when each block of 16 cells was last painted, and
  // whether the terminal then showed all of that block.
  std::array<uint8_t, 80 * 25 * 2> painted_bytes_{};
  std::array<bool, 25 * 5> same_as_painted_{};
  // Video memory's write count when the terminal was last brought up to
  // date, and where the page was then.
  uint64_t painted_stamp_ = 0;
  std::size_t painted_page_ = 0;
  // The terminal's contents are unknown: clear it and paint everything.
  bool repaint_ = true;
  std::vector<std::string> notice_;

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
