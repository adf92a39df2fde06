#include "host/screen_painter.h"

#include <curses.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <cwchar>
#include <string>
#include <vector>

#include "console/code_page_437.h"
#include "console/pc.h"
#include "host/ascii_stand_in.h"
#include "host/terminal_caps.h"
#include "host/terminal_view.h"
#include "host/write_all.h"

namespace host {
namespace {

constexpr int kRows = console::VideoBios::kRows;
constexpr int kColumns = console::VideoBios::kColumns;
constexpr std::size_t kRowBytes = std::size_t{kColumns} * 2;
// A row is looked at in pieces of this many cells, each compared only when
// video memory says it was written to.
constexpr int kBlockCells = 16;
constexpr std::size_t kBlockBytes = kBlockCells * 2;
constexpr int kRowBlocks = kColumns / kBlockCells;
static_assert(kBlockBytes == console::VideoMemory::kBlockSize && kRowBytes % kBlockBytes == 0);

// DECSCUSR: blinking block and blinking underline, like the PC's cursor;
// 0 gives the terminal's own shape back.
constexpr int kBlockShape = 1;
constexpr int kUnderlineShape = 3;
constexpr const char* kShapeReset = "\033[0 q";

// Attribute bits of terminfo's ncv (no_color_video).
constexpr int kNoColourReverse = 4;
constexpr int kNoColourBlink = 8;
constexpr int kNoColourBold = 32;

// Cells rewritten in place of a cursor move, at most.
constexpr int kMostRewritten = 4;
// Blanks at the end of a row are erased rather than written from this many.
constexpr int kFewestErased = 4;

constexpr uint8_t kBlankGlyph = ' ';

}  // namespace

ScreenPainter::~ScreenPainter() { Teardown(); }

void ScreenPainter::Setup(bool utf8, int output_fd) {
  if (set_up_) return;
  utf8_ = utf8;
  output_fd_ = output_fd;
  writer_ = UpdateWriter(TerminalCaps::FromTerminfo());
  SetUpGlyphs();
  SetUpColours();
  SetUpRenditions();
  painted_.fill(kUnpainted);
  repaint_ = true;
  cursor_known_ = false;
  notice_.clear();
  view_ = TerminalView{1, 0, 0, false};

  const std::string ss = TerminfoString("Ss");
  if (!ss.empty()) {
    // tiparm answers in a buffer of its own that the next call overwrites.
    const char* block = tiparm(ss.c_str(), kBlockShape);
    if (block != nullptr) block_shape_ = block;
    const char* underline = tiparm(ss.c_str(), kUnderlineShape);
    if (underline != nullptr) underline_shape_ = underline;
    if (block_shape_.empty() || underline_shape_.empty()) block_shape_.clear();
    // Se of some descriptions sets a fixed shape; DECSCUSR 0 restores the
    // terminal's own.
    const std::string se = TerminfoString("Se");
    shape_reset_ = ss == "\033[%p1%d q" || se.empty() ? kShapeReset : se;
  }
  hide_cursor_ = TerminfoString("civis");
  normal_cursor_ = TerminfoString("cnorm");
  very_visible_cursor_ = TerminfoString("cvvis");

  // What ncurses sent while it started (the alternate screen) goes out now;
  // from here on ncurses sends nothing until it gives the terminal back.
  doupdate();
  set_up_ = true;
}

void ScreenPainter::SetUpGlyphs() {
  for (int byte = 0; byte < 256; ++byte) {
    const auto b = static_cast<uint8_t>(byte);
    const auto wide = static_cast<wchar_t>(console::Cp437ToUnicode(b));
    Glyph& glyph = glyphs_[static_cast<std::size_t>(byte)];
    glyph = Glyph{};
    if (byte == 0) {
      glyph.bytes[0] = ' ';
      glyph.size = 1;
      continue;
    }
    // A glyph the locale's charset lacks (most of them outside UTF-8;
    // Latin-1 has the umlauts), or that the terminal would not give exactly
    // one cell, is shown by its ASCII stand-in.
    if (::wcwidth(wide) == 1) {
      char bytes[MB_LEN_MAX];
      std::mbstate_t state{};
      const std::size_t size = std::wcrtomb(bytes, wide, &state);
      if (size != static_cast<std::size_t>(-1) && size > 0 && size <= sizeof glyph.bytes &&
          (utf8_ || size == 1 || wide < 0x80)) {
        std::memcpy(glyph.bytes, bytes, size);
        glyph.size = static_cast<uint8_t>(size);
        continue;
      }
    }
    glyph.bytes[0] = AsciiStandIn(b);
    glyph.size = 1;
  }
}

void ScreenPainter::Teardown() {
  if (!set_up_) return;
  view_ = TerminalView{1, 0, 0, false};
  set_up_ = false;
}

void ScreenPainter::SetUpColours() {
  const TerminalCaps& caps = writer_.caps();
  colour_mode_ = ColourMode::kNone;
  if (caps.foreground.empty() || caps.background.empty()) return;
  if (caps.colours >= 16 && caps.pairs > ColourPairsNeeded(ColourMode::kSixteen))
    colour_mode_ = ColourMode::kSixteen;
  else if (caps.colours >= 8 && caps.pairs > ColourPairsNeeded(ColourMode::kEight))
    colour_mode_ = ColourMode::kEight;
}

void ScreenPainter::SetUpRenditions() {
  const int no_colour_video = colour_mode_ == ColourMode::kNone ? 0 : writer_.caps().no_colour_video;
  renditions_.assign(1, Rendition{});
  for (int attribute = 0; attribute < 256; ++attribute) {
    const CellLook look = LookOf(static_cast<uint8_t>(attribute), colour_mode_);
    Rendition rendition;
    if (colour_mode_ != ColourMode::kNone) {
      rendition.foreground = look.foreground;
      rendition.background = look.background;
    }
    // Attributes the terminal cannot show together with colours are left
    // out, as ncurses does.
    rendition.bold = look.bold && (no_colour_video & kNoColourBold) == 0;
    rendition.blink = look.blink && (no_colour_video & kNoColourBlink) == 0;
    rendition.reverse = look.reverse && (no_colour_video & kNoColourReverse) == 0;
    const auto found = std::find(renditions_.begin(), renditions_.end(), rendition);
    const auto index = static_cast<std::size_t>(found - renditions_.begin());
    if (found == renditions_.end()) renditions_.push_back(rendition);
    rendition_of_[static_cast<std::size_t>(attribute)] = static_cast<uint8_t>(index);
    blank_[static_cast<std::size_t>(attribute)] = look.blank;
  }
}

uint32_t ScreenPainter::Shown(uint8_t character, uint8_t attribute) const {
  const uint8_t glyph = blank_[attribute] || character == 0 ? kBlankGlyph : character;
  return glyph | static_cast<uint32_t>(rendition_of_[attribute]) << 8;
}

void ScreenPainter::Resized() {
  if (!set_up_) return;
  repaint_ = true;
}

void ScreenPainter::Invalidate() {
  if (!set_up_) return;
  repaint_ = true;
  cursor_known_ = false;
  writer_.Forget();
}

void ScreenPainter::MoveOver(std::span<const uint8_t> cells, int row, int column) {
  if (writer_.cursor_known() && writer_.row() == row && writer_.column() == column) return;
  // Cells the terminal already shows in the current rendition can be
  // written again instead of moving over them: typing and cursor keys then
  // cost a byte or so.
  if (writer_.cursor_known() && writer_.row() == row && column > writer_.column() &&
      column - writer_.column() <= kMostRewritten) {
    const int pc_row = view_.first_pc_row - 1 + row;
    std::size_t bytes = 0;
    bool possible = true;
    for (int at = writer_.column(); at < column && possible; ++at) {
      const uint8_t character = cells[static_cast<std::size_t>(at) * 2];
      const uint8_t attribute = cells[static_cast<std::size_t>(at) * 2 + 1];
      const uint32_t shown = Shown(character, attribute);
      possible = painted_[static_cast<std::size_t>(pc_row * kColumns + at)] == shown &&
                 writer_.InRendition(renditions_[rendition_of_[attribute]]);
      bytes += glyphs_[shown & 0xFF].size;
    }
    if (possible && bytes <= writer_.MoveCost(row, column)) {
      for (int at = writer_.column(); at < column; ++at) {
        const uint32_t shown =
            Shown(cells[static_cast<std::size_t>(at) * 2], cells[static_cast<std::size_t>(at) * 2 + 1]);
        writer_.Put(glyphs_[shown & 0xFF].view());
      }
      return;
    }
  }
  writer_.MoveTo(row, column);
}

unsigned ScreenPainter::PaintRow(std::span<const uint8_t> cells, int pc_row, int row, unsigned changed_blocks) {
  unsigned unpainted_blocks = 0;
  const int columns = view_.columns;
  uint32_t* painted = &painted_[static_cast<std::size_t>(pc_row * kColumns)];
  // Where the row ends in blanks of one rendition that an erase can make.
  int erase_from = columns;
  const TerminalCaps& caps = writer_.caps();
  if (!caps.erase_line.empty()) {
    const uint32_t last = Shown(cells[static_cast<std::size_t>(columns - 1) * 2],
                                cells[static_cast<std::size_t>(columns - 1) * 2 + 1]);
    const Rendition& rendition = renditions_[last >> 8];
    // An erase takes the current background only on a bce terminal, and
    // would colour the cells right of the page on a wider one.
    const bool erasable = (last & 0xFF) == kBlankGlyph && !rendition.reverse &&
                          (rendition.background < 0 || (caps.erase_in_colour && columns == terminal_columns_));
    if (erasable) {
      erase_from = columns - 1;
      while (erase_from > 0 && Shown(cells[static_cast<std::size_t>(erase_from - 1) * 2],
                                     cells[static_cast<std::size_t>(erase_from - 1) * 2 + 1]) == last)
        --erase_from;
    }
  }
  for (int column = 0; column < columns; ++column) {
    if ((changed_blocks >> (column / kBlockCells) & 1U) == 0) {
      // The page is as it was when these cells were last painted.
      column = (column / kBlockCells + 1) * kBlockCells - 1;
      continue;
    }
    const uint8_t character = cells[static_cast<std::size_t>(column) * 2];
    const uint8_t attribute = cells[static_cast<std::size_t>(column) * 2 + 1];
    const uint32_t shown = Shown(character, attribute);
    if (painted[column] == shown) continue;
    if (column >= erase_from) {
      int changed = 0;
      for (int at = column; at < columns; ++at) changed += painted[at] != shown ? 1 : 0;
      if (changed >= kFewestErased) {
        MoveOver(cells, row, column);
        writer_.SetRendition(renditions_[shown >> 8]);
        writer_.EraseToEndOfLine();
        std::fill(painted + column, painted + columns, shown);
        return unpainted_blocks;
      }
    }
    MoveOver(cells, row, column);
    writer_.SetRendition(renditions_[shown >> 8]);
    if (writer_.Put(glyphs_[shown & 0xFF].view())) painted[column] = shown;
    else unpainted_blocks |= 1U << (column / kBlockCells);
  }
  return unpainted_blocks;
}

void ScreenPainter::PaintRows(const console::Pc& pc) {
  const std::span<const uint8_t> page = pc.TextPage();
  if (page.size() < std::size_t{kRows} * kRowBytes || view_.rows <= 0 || view_.columns <= 0) return;
  const console::VideoMemory& video = pc.video();
  const std::size_t page_start = pc.TextPageIndex();
  const bool all = page_start != painted_page_;
  if (!all && video.change_count() == painted_stamp_) return;
  // Pages start on a block, so each of the page's blocks has a stamp of its
  // own; read straight from them.
  const std::span<const uint64_t> stamps = video.BlockStamps();
  const bool own_stamps = page_start % console::VideoMemory::kBlockSize == 0 &&
                          (page_start + page.size() - 1) / console::VideoMemory::kBlockSize < stamps.size();
  const std::size_t first_block = page_start / console::VideoMemory::kBlockSize;
  for (int row = 0; row < view_.rows; ++row) {
    const int pc_row = view_.first_pc_row - 1 + row;
    const std::size_t row_start = static_cast<std::size_t>(pc_row) * kRowBytes;
    // The blocks written to since the last paint...
    unsigned written = 0;
    if (all) {
      written = (1U << kRowBlocks) - 1;
    } else if (own_stamps) {
      const uint64_t* row_stamps = stamps.data() + first_block + row_start / kBlockBytes;
      for (int block = 0; block < kRowBlocks; ++block)
        written |= (row_stamps[block] > painted_stamp_ ? 1U : 0U) << block;
    } else {
      for (int block = 0; block < kRowBlocks; ++block) {
        const std::size_t at = page_start + row_start + static_cast<std::size_t>(block) * kBlockBytes;
        written |= (video.ChangedSince(at, kBlockBytes, painted_stamp_) ? 1U : 0U) << block;
      }
    }
    if (written == 0) continue;
    // ... less those written back to what they were (a row cleared and
    // drawn again): the terminal shows them already.
    unsigned changed_blocks = written;
    if (!all) {
      for (int block = 0; block < kRowBlocks; ++block) {
        if ((written >> block & 1U) == 0) continue;
        const std::size_t offset = row_start + static_cast<std::size_t>(block) * kBlockBytes;
        if (same_as_painted_[static_cast<std::size_t>(pc_row * kRowBlocks + block)] &&
            std::memcmp(page.data() + offset, painted_bytes_.data() + offset, kBlockBytes) == 0)
          changed_blocks &= ~(1U << block);
      }
    }
    if (changed_blocks == 0) continue;
    const unsigned unpainted = PaintRow(page.subspan(row_start, kRowBytes), pc_row, row, changed_blocks);
    for (int block = 0; block < kRowBlocks; ++block) {
      if ((changed_blocks >> block & 1U) == 0) continue;
      const std::size_t offset = row_start + static_cast<std::size_t>(block) * kBlockBytes;
      std::memcpy(painted_bytes_.data() + offset, page.data() + offset, kBlockBytes);
      same_as_painted_[static_cast<std::size_t>(pc_row * kRowBlocks + block)] = (unpainted >> block & 1U) == 0;
    }
  }
  painted_stamp_ = video.change_count();
  painted_page_ = page_start;
}

void ScreenPainter::ShowNotice(const TerminalView& view, int rows, int columns) {
  std::vector<std::string> lines = TooSmallNotice(rows, columns);
  for (std::string& line : lines)
    if (static_cast<int>(line.size()) > columns) line.resize(static_cast<std::size_t>(columns));
  if (lines == notice_) return;
  notice_ = lines;
  const Rendition plain;
  Rendition reverse;
  reverse.reverse = true;
  for (std::size_t line = 0; line < lines.size(); ++line) {
    const int row = view.rows + static_cast<int>(line);
    writer_.MoveTo(row, 0);
    writer_.SetRendition(plain);
    writer_.EraseToEndOfLine();
    writer_.SetRendition(reverse);
    for (const char c : lines[line]) writer_.Put(std::string_view(&c, 1));
  }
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
  writer_.SetSize(rows, columns);
  if (!(view == view_) || columns != terminal_columns_) {
    view_ = view;
    terminal_columns_ = columns;
    repaint_ = true;
  }
  const int cursor_row = cell / kColumns - (view.first_pc_row - 1);
  const int cursor_column = cell % kColumns;
  const bool visible = !shape.hidden() && cursor_row >= 0 && cursor_row < view.rows && cursor_column < view.columns;
  const std::string cursor = CursorSequences(visible, shape.tall());
  // A cursor about to be hidden goes first, so that it is not seen moving.
  if (!visible) writer_.Append(cursor);
  if (repaint_) {
    writer_.ClearScreen();
    // A clear leaves blanks in the terminal's own colours (rendition 0).
    painted_.fill(kBlankGlyph);
    same_as_painted_.fill(false);
    painted_page_ = static_cast<std::size_t>(-1);
    notice_.clear();
    repaint_ = false;
  }
  PaintRows(pc);
  if (view.too_small) ShowNotice(view, rows, columns);
  if (visible) {
    const std::span<const uint8_t> page = pc.TextPage();
    const std::size_t row_start = static_cast<std::size_t>(cell / kColumns) * kRowBytes;
    MoveOver(page.subspan(row_start, kRowBytes), cursor_row, cursor_column);
    writer_.Append(cursor);
  }
  // Bytes the terminal refused may have reached it in part: what it shows
  // is unknown, so the next update paints it all again.
  if (!writer_.bytes().empty() && !WriteAll(output_fd_, writer_.bytes())) Invalidate();
  writer_.ClearBytes();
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

std::string ScreenPainter::LeaveBytes() const {
  const TerminalCaps& caps = writer_.caps();
  return (caps.exit_attributes.empty() ? std::string("\033[m") : caps.exit_attributes) + caps.original_colours +
         normal_cursor_;
}

std::string ScreenPainter::RestoreBytes() const {
  return TerminfoString("sgr0") + TerminfoString("cnorm") + TerminfoString("rmcup");
}

std::string ScreenPainter::RestoreBytesWithShape() const {
  return TerminfoString("sgr0") + shape_reset_ + TerminfoString("cnorm") + TerminfoString("rmcup");
}

}  // namespace host
