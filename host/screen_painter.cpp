#include "host/screen_painter.h"

#include <curses.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <cwchar>
#include <string>
#include <vector>

#include "console/code_page_437.h"
#include "host/write_all.h"
#include "console/pc.h"
#include "host/ascii_stand_in.h"
#include "host/terminal_view.h"

namespace host {
namespace {

constexpr int kRows = console::VideoBios::kRows;
constexpr int kColumns = console::VideoBios::kColumns;

// DECSCUSR: blinking block and blinking underline, like the PC's cursor;
// 0 gives the terminal's own shape back.
constexpr int kBlockShape = 1;
constexpr int kUnderlineShape = 3;
constexpr const char* kShapeReset = "\033[0 q";

std::string Capability(const char* name) {
  const char* value = tigetstr(name);
  if (value == nullptr || value == reinterpret_cast<char*>(-1)) return {};
  return value;
}

bool InLocaleCharset(wchar_t glyph) {
  char bytes[MB_LEN_MAX];
  std::mbstate_t state{};
  return std::wcrtomb(bytes, glyph, &state) != static_cast<std::size_t>(-1);
}

}  // namespace

ScreenPainter::~ScreenPainter() { Teardown(); }

void ScreenPainter::Setup(bool utf8, int output_fd) {
  if (set_up_) return;
  utf8_ = utf8;
  output_fd_ = output_fd;
  SetUpGlyphs();
  SetUpColours();
  painted_.fill(kUnpainted);
  paint_all_ = true;
  clear_outside_ = true;
  cursor_known_ = false;

  const std::string ss = Capability("Ss");
  if (!ss.empty()) {
    // tiparm answers in a buffer of its own that the next call overwrites.
    const char* block = tiparm(ss.c_str(), kBlockShape);
    if (block != nullptr) block_shape_ = block;
    const char* underline = tiparm(ss.c_str(), kUnderlineShape);
    if (underline != nullptr) underline_shape_ = underline;
    if (block_shape_.empty() || underline_shape_.empty()) block_shape_.clear();
    // Se of some descriptions sets a fixed shape; DECSCUSR 0 restores the
    // terminal's own.
    const std::string se = Capability("Se");
    shape_reset_ = ss == "\033[%p1%d q" || se.empty() ? kShapeReset : se;
  }
  hide_cursor_ = Capability("civis");
  normal_cursor_ = Capability("cnorm");
  very_visible_cursor_ = Capability("cvvis");

  // Until its screen has been through one endwin and doupdate, ncurses
  // flushes its output at every cursor move (it takes itself to be used
  // for terminfo alone); after that it sends each update in one write.
  endwin();
  doupdate();
  set_up_ = true;
}

void ScreenPainter::SetUpGlyphs() {
  for (int byte = 0; byte < 256; ++byte) {
    const auto b = static_cast<uint8_t>(byte);
    const char32_t glyph = console::Cp437ToUnicode(b);
    const auto wide = static_cast<wchar_t>(glyph);
    // A glyph the locale's charset lacks (most of them outside UTF-8; Latin-1
    // has the umlauts), or that the terminal would not give exactly one
    // cell, is shown by its ASCII stand-in.
    const bool usable = (utf8_ || InLocaleCharset(wide)) && ::wcwidth(wide) == 1;
    glyphs_[static_cast<std::size_t>(byte)] =
        byte == 0 ? L' ' : usable ? wide : static_cast<wchar_t>(AsciiStandIn(b));
  }
}

void ScreenPainter::Teardown() {
  if (!set_up_) return;
  if (notice_ != nullptr) delwin(notice_);
  if (window_ != nullptr) delwin(window_);
  notice_ = window_ = nullptr;
  view_ = TerminalView{1, 0, 0, false};
  set_up_ = false;
}

void ScreenPainter::SetUpColours() {
  colour_mode_ = ColourMode::kNone;
  if (!has_colors() || start_color() == ERR) return;
  if (COLORS >= 16 && COLOR_PAIRS > ColourPairsNeeded(ColourMode::kSixteen))
    colour_mode_ = ColourMode::kSixteen;
  else if (COLORS >= 8 && COLOR_PAIRS > ColourPairsNeeded(ColourMode::kEight))
    colour_mode_ = ColourMode::kEight;
  const int pairs = ColourPairsNeeded(colour_mode_);
  for (int pair = 1; pair <= pairs; ++pair) {
    const PairColours colours = ColoursOfPair(pair, colour_mode_);
    init_pair(static_cast<short>(pair), colours.foreground, colours.background);
  }
}

void ScreenPainter::MakeWindow(const TerminalView& view) {
  if (window_ != nullptr) delwin(window_);
  window_ = nullptr;
  view_ = view;
  if (view.rows > 0 && view.columns > 0) window_ = newwin(view.rows, view.columns, 0, 0);
  // A new window holds blanks: everything is painted into it again.
  painted_.fill(kUnpainted);
  paint_all_ = true;
}

void ScreenPainter::Resized() {
  if (!set_up_) return;
  if (notice_ != nullptr) delwin(notice_);
  notice_ = nullptr;
  clear_outside_ = true;
  clearok(curscr, TRUE);
}

void ScreenPainter::Invalidate() {
  if (!set_up_) return;
  Resized();
  cursor_known_ = false;
}

void ScreenPainter::PaintCell(int row, int column, uint8_t character, uint8_t attribute) {
  const CellLook look = LookOf(attribute, colour_mode_);
  const wchar_t text[2] = {look.blank ? L' ' : glyphs_[character], L'\0'};
  attr_t attributes = A_NORMAL;
  if (look.bold) attributes |= A_BOLD;
  if (look.blink) attributes |= A_BLINK;
  if (look.reverse) attributes |= A_REVERSE;
  cchar_t wide{};
  setcchar(&wide, text, attributes, ColourPair(look, colour_mode_), nullptr);
  // The bottom right cell reports an error (the cursor cannot move on) but
  // is drawn.
  mvwadd_wch(window_, row, column, &wide);
}

void ScreenPainter::PaintCells(const console::Pc& pc) {
  const std::span<const uint8_t> page = pc.TextPage();
  if (page.size() < std::size_t{kRows} * kColumns * 2 || window_ == nullptr) return;
  const console::VideoMemory& video = pc.video();
  const std::size_t page_start = pc.TextPageIndex();
  const bool all = paint_all_ || page_start != painted_page_;
  if (!all && video.change_count() == painted_stamp_) return;
  constexpr std::size_t kRowBytes = std::size_t{kColumns} * 2;
  for (int row = 0; row < view_.rows; ++row) {
    const int pc_row = view_.first_pc_row - 1 + row;
    const std::size_t row_start = static_cast<std::size_t>(pc_row) * kRowBytes;
    if (!all && !video.ChangedSince(page_start + row_start, kRowBytes, painted_stamp_)) continue;
    for (int column = 0; column < view_.columns; ++column) {
      const std::size_t at = row_start + static_cast<std::size_t>(column) * 2;
      const uint8_t character = page[at];
      const uint8_t attribute = page[at + 1];
      uint32_t& painted = painted_[static_cast<std::size_t>(pc_row * kColumns + column)];
      const uint32_t cell = character | (static_cast<uint32_t>(attribute) << 8);
      if (painted == cell) continue;
      painted = cell;
      PaintCell(row, column, character, attribute);
    }
  }
  painted_stamp_ = video.change_count();
  painted_page_ = page_start;
  paint_all_ = false;
}

void ScreenPainter::ShowNotice(const TerminalView& view, int rows, int columns) {
  const std::vector<std::string> lines = TooSmallNotice(rows, columns);
  const int height = static_cast<int>(lines.size());
  if (height == 0) return;
  if (notice_ == nullptr) notice_ = newwin(height, columns, view.rows, 0);
  if (notice_ == nullptr) return;
  werase(notice_);
  wattrset(notice_, A_REVERSE);
  for (int line = 0; line < height; ++line) {
    const std::string& text = lines[static_cast<std::size_t>(line)];
    mvwaddnstr(notice_, line, 0, text.c_str(), std::min(columns, static_cast<int>(text.size())));
  }
  wnoutrefresh(notice_);
}

void ScreenPainter::Show(const console::Pc& pc) {
  if (!set_up_) return;
  const console::CursorShape shape = pc.bios().cursor_shape();
  const int cell = pc.bios().CursorCell();
  const int rows = LINES;
  const int columns = COLS;
  // Row 25 matters only where it may not fit.
  const bool bottom_row_used = rows < kRows && BottomRowUsed(pc.TextPage(), cell, !shape.hidden());
  const TerminalView view = ViewFor(rows, columns, bottom_row_used);
  if (window_ == nullptr || !(view == view_)) MakeWindow(view);
  if (window_ == nullptr && !view.too_small) return;
  if (clear_outside_) {
    werase(stdscr);
    wnoutrefresh(stdscr);
    // The blanks just copied cover the window's place too.
    if (window_ != nullptr) touchwin(window_);
    clear_outside_ = false;
  }
  PaintCells(pc);
  if (view.too_small) ShowNotice(view, rows, columns);

  const int cursor_row = cell / kColumns - (view.first_pc_row - 1);
  const int cursor_column = cell % kColumns;
  const bool visible = !shape.hidden() && window_ != nullptr && cursor_row >= 0 && cursor_row < view.rows &&
                       cursor_column < view.columns;
  if (window_ != nullptr) {
    if (visible) wmove(window_, cursor_row, cursor_column);
    // A hidden cursor need not be carried to its cell after every update.
    leaveok(window_, visible ? FALSE : TRUE);
    wnoutrefresh(window_);
  }
  doupdate();
  // ncurses has no way to put these into its own buffer (curs_set flushes
  // it), so a change of the cursor's look takes a second write.
  const std::string cursor = CursorSequences(visible, shape.tall());
  if (!cursor.empty()) WriteAll(output_fd_, cursor);
}

std::string ScreenPainter::CursorSequences(bool visible, bool tall) {
  if (cursor_known_ && visible == cursor_visible_ && (!visible || tall == cursor_tall_)) return {};
  const bool visibility_changed = !cursor_known_ || visible != cursor_visible_;
  std::string sequences;
  if (!visible) {
    sequences = hide_cursor_;
  } else if (!block_shape_.empty()) {
    // cnorm may reset the shape, so the shape goes after it.
    if (visibility_changed) sequences = normal_cursor_;
    sequences += tall ? block_shape_ : underline_shape_;
    shape_changed_ = true;
  } else {
    // Without shape sequences a tall cursor is the "very visible" one.
    sequences = tall && !very_visible_cursor_.empty() ? very_visible_cursor_ : normal_cursor_;
  }
  cursor_known_ = true;
  cursor_visible_ = visible;
  if (visible) cursor_tall_ = tall;
  return sequences;
}

std::string ScreenPainter::RestoreBytes() const {
  return Capability("sgr0") + Capability("cnorm") + Capability("rmcup");
}

std::string ScreenPainter::RestoreBytesWithShape() const {
  return Capability("sgr0") + shape_reset_ + Capability("cnorm") + Capability("rmcup");
}

}  // namespace host
