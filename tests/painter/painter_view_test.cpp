// The painter's output as a terminal emulator (libvterm) shows it, update
// after update: every cell's glyph, colours and attributes, the cursor's
// place, shape and visibility, and how many writes each update took.
#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <string>
#include <vector>

#include "console/code_page_437.h"
#include "console/headless_host.h"
#include "console/pc.h"
#include "host/cell_look.h"
#include "host/pty_screen.h"
#include "host/screen_painter.h"
#include "painter/write_counter.h"
#include "vterm/terminal_model.h"

namespace host {
namespace {

constexpr int kRows = 25;
constexpr int kColumns = 80;

// "" when the terminal shows cell (row, column) of the page as it should
// be in `mode`; otherwise what differs.  Without colours every cell is in
// the terminal's own.
std::string CellMismatch(const console::Pc& pc, const TerminalModel& model, int row, int column, ColourMode mode) {
  const uint8_t character = pc.CharAt(row + 1, column + 1);
  const uint8_t attribute = pc.AttributeAt(row + 1, column + 1);
  const CellLook look = LookOf(attribute, mode);
  const uint32_t glyph = character == 0 || look.blank ? U' ' : console::Cp437ToUnicode(character);
  const VTermScreenCell cell = model.Cell(row, column);
  const uint32_t shown = cell.chars[0] == 0 ? U' ' : cell.chars[0];
  std::string wrong;
  if (shown != glyph) wrong += " glyph " + std::to_string(shown) + " for " + std::to_string(glyph);
  if (mode == ColourMode::kNone) {
    if (!VTERM_COLOR_IS_DEFAULT_FG(&cell.fg)) wrong += " a foreground colour";
    if (!VTERM_COLOR_IS_DEFAULT_BG(&cell.bg)) wrong += " a background colour";
  } else {
    if (!VTERM_COLOR_IS_INDEXED(&cell.fg) || cell.fg.indexed.idx != look.foreground)
      wrong += " foreground " + std::to_string(cell.fg.indexed.idx) + " for " + std::to_string(look.foreground);
    if (!VTERM_COLOR_IS_INDEXED(&cell.bg) || cell.bg.indexed.idx != look.background)
      wrong += " background " + std::to_string(cell.bg.indexed.idx) + " for " + std::to_string(look.background);
  }
  // Bold and blink cannot be seen on a blank.
  if ((cell.attrs.bold != 0) != look.bold && glyph != U' ') wrong += " bold";
  if ((cell.attrs.blink != 0) != look.blink && glyph != U' ') wrong += " blink";
  if ((cell.attrs.reverse != 0) != look.reverse) wrong += " reverse";
  if (wrong.empty()) return "";
  return std::to_string(row + 1) + "," + std::to_string(column + 1) + " (attribute " + std::to_string(attribute) +
         "):" + wrong;
}

// Every cell that the terminal shows differently from the page, the first
// few spelled out.
std::string ScreenMismatch(const console::Pc& pc, const TerminalModel& model,
                           ColourMode mode = ColourMode::kSixteen) {
  int count = 0;
  std::string first;
  for (int row = 0; row < kRows; ++row) {
    for (int column = 0; column < kColumns; ++column) {
      const std::string wrong = CellMismatch(pc, model, row, column, mode);
      if (wrong.empty()) continue;
      if (++count <= 3) first += " [" + wrong + "]";
    }
  }
  return count == 0 ? "" : std::to_string(count) + " cells wrong:" + first;
}

void Write(console::Pc& pc, int row, int column, const std::string& bytes, uint8_t attribute) {
  for (std::size_t i = 0; i < bytes.size(); ++i)
    pc.SetCell(row, column + static_cast<int>(i), static_cast<uint8_t>(bytes[i]), attribute);
}

void SetAttribute(console::Pc& pc, int row, int column, uint8_t attribute) {
  pc.SetCell(row, column, pc.CharAt(row, column), attribute);
}

// 1-based, as the editor places it.
void MoveCursor(console::Pc& pc, int row, int column) {
  pc.bios().SetCursorPosition(0, static_cast<uint8_t>(row - 1), static_cast<uint8_t>(column - 1));
}

constexpr console::CursorShape kUnderline{6, 7};
constexpr console::CursorShape kBlock{0, 7};
constexpr console::CursorShape kHidden{0x20, 7};

// A screen like the editor's: rows in several attributes, runs of different
// attributes inside a row, blanks, blink, a bright background, an
// invisible (black on black) run and the bottom right cell.
void MixedScreen(console::Pc& pc) {
  const uint8_t attributes[] = {0x07, 0x70, 0x1E, 0x0F, 0x4F, 0x87, 0x02, 0x00};
  for (int row = 1; row <= kRows; ++row) {
    const uint8_t base = attributes[static_cast<std::size_t>(row) % std::size(attributes)];
    std::string text;
    for (int column = 0; column < kColumns; ++column)
      text.push_back(static_cast<char>(column % 7 == 6 ? ' ' : 'a' + (row + column) % 26));
    Write(pc, row, 1, text, base);
    Write(pc, row, 30, "MIXED", static_cast<uint8_t>(base ^ 0x3C));
  }
  Write(pc, 12, 1, "\xb3\xc4\xda\x18\x19\x1a\x1b", 0x07);  // box and arrow glyphs
  Write(pc, 25, 75, "LAST!", 0x1F);
}

// The glyphs in terminal output: what is left after the control sequences
// (CSI and two-byte Esc ones), counted by character.
int GlyphsIn(const std::string& output) {
  int glyphs = 0;
  for (std::size_t i = 0; i < output.size(); ++i) {
    const auto b = static_cast<unsigned char>(output[i]);
    if (b == 0x1B && i + 1 < output.size() && output[i + 1] == '[') {
      i = output.find_first_not_of("0123456789;?", i + 2);
      if (i == std::string::npos) break;
    } else if (b == 0x1B) {
      ++i;
    } else if (b >= 0x20 && (b & 0xC0) != 0x80) {
      ++glyphs;
    }
  }
  return glyphs;
}

struct Update {
  const char* name;
  std::function<void(console::Pc&, ScreenPainter&)> apply;
  // Writes the update takes: one, cursor look and all, or none when
  // nothing changed.
  int writes = 1;
};

// The kinds of update the editor makes, one after the other.
std::vector<Update> Updates() {
  return {
      {"first paint of a mixed screen",
       [](console::Pc& pc, ScreenPainter&) {
         MixedScreen(pc);
         MoveCursor(pc, 3, 5);
         pc.bios().SetCursorShape(kUnderline);
       }},
      {"only one cell's attribute changes", [](console::Pc& pc, ScreenPainter&) { SetAttribute(pc, 4, 10, 0x1E); }},
      {"one cell's attribute changes back", [](console::Pc& pc, ScreenPainter&) { SetAttribute(pc, 4, 10, 0x0F); }},
      {"attribute of a cell in a run of equal ones",
       [](console::Pc& pc, ScreenPainter&) { SetAttribute(pc, 9, 31, 0x07); }},
      {"typing: a character at the cursor, the cursor one right",
       [](console::Pc& pc, ScreenPainter&) {
         Write(pc, 3, 5, "Q", 0x70);
         MoveCursor(pc, 3, 6);
       }},
      {"typing the same character in the same attribute again",
       [](console::Pc& pc, ScreenPainter&) {
         Write(pc, 3, 6, "Q", 0x70);
         MoveCursor(pc, 3, 7);
       }},
      {"cursor right only", [](console::Pc& pc, ScreenPainter&) { MoveCursor(pc, 3, 8); }},
      {"cursor left only", [](console::Pc& pc, ScreenPainter&) { MoveCursor(pc, 3, 7); }},
      {"cursor to another row", [](console::Pc& pc, ScreenPainter&) { MoveCursor(pc, 21, 16); }},
      {"cursor to the start of the screen", [](console::Pc& pc, ScreenPainter&) { MoveCursor(pc, 1, 1); }},
      {"cursor to the last column", [](console::Pc& pc, ScreenPainter&) { MoveCursor(pc, 7, 80); }},
      {"attribute of the cell under the cursor", [](console::Pc& pc, ScreenPainter&) { SetAttribute(pc, 7, 80, 0x4E); }},
      {"nothing changed", [](console::Pc&, ScreenPainter&) {}, 0},
      {"rows cleared and drawn again as they were",
       [](console::Pc& pc, ScreenPainter&) {
         for (int row = 8; row <= 9; ++row) {
           std::string cells;
           for (int column = 1; column <= kColumns; ++column) {
             cells.push_back(static_cast<char>(pc.CharAt(row, column)));
             cells.push_back(static_cast<char>(pc.AttributeAt(row, column)));
           }
           Write(pc, row, 1, std::string(kColumns, ' '), 0x07);
           for (int column = 1; column <= kColumns; ++column)
             pc.SetCell(row, column, static_cast<uint8_t>(cells[static_cast<std::size_t>(column - 1) * 2]),
                        static_cast<uint8_t>(cells[static_cast<std::size_t>(column - 1) * 2 + 1]));
         }
       },
       0},
      {"then the last cell of a block of such a row",
       [](console::Pc& pc, ScreenPainter&) { Write(pc, 9, 48, "%", 0x1E); }},
      {"cursor shape block", [](console::Pc& pc, ScreenPainter&) { pc.bios().SetCursorShape(kBlock); }},
      {"cursor hidden", [](console::Pc& pc, ScreenPainter&) { pc.bios().SetCursorShape(kHidden); }},
      {"cells change while the cursor is hidden",
       [](console::Pc& pc, ScreenPainter&) {
         Write(pc, 2, 10, "hidden", 0x1E);
         MoveCursor(pc, 20, 3);
       }},
      {"the bottom right cell", [](console::Pc& pc, ScreenPainter&) { Write(pc, 25, 80, "#", 0x4F); }},
      {"cursor shown again elsewhere",
       [](console::Pc& pc, ScreenPainter&) {
         pc.bios().SetCursorShape(kUnderline);
         MoveCursor(pc, 10, 40);
       }},
      {"the next entry: rows rewritten, the cursor to a field",
       [](console::Pc& pc, ScreenPainter&) {
         for (int row = 10; row <= 23; ++row) Write(pc, row, 1, std::string(kColumns, ' '), 0x07);
         Write(pc, 2, 1, "anfangen                    Type:  5139", 0x07);
         Write(pc, 21, 1, "DEFINITION: to begin, to start", 0x07);
         Write(pc, 4, 18, "+", 0x70);
         MoveCursor(pc, 2, 1);
       }},
      {"a flag toggle: one attribute run and one character",
       [](console::Pc& pc, ScreenPainter&) {
         for (int column = 1; column <= 26; ++column) SetAttribute(pc, 5, column, 0x70);
         Write(pc, 5, 26, "-", 0x70);
       }},
      {"the cursor in a row of wide blank runs", [](console::Pc& pc, ScreenPainter&) { MoveCursor(pc, 15, 33); }},
      {"terminal contents lost (after a stop)", [](console::Pc&, ScreenPainter& painter) { painter.Invalidate(); }},
      {"terminal resized to the same size", [](console::Pc&, ScreenPainter& painter) { painter.Resized(); }},
  };
}

// Terminal descriptions that differ in what the painter may use: colours,
// erasing in colour (bce), column and row addressing, cursor shapes, and
// padding in the strings (vt100).
struct Terminal {
  const char* term;
  ColourMode mode;
  bool shapes;  // cursor shape sequences (Ss)
  bool hides = true;  // civis
};

std::string TerminalName(const ::testing::TestParamInfo<Terminal>& param) {
  std::string name;
  for (const char* c = param.param.term; *c != '\0'; ++c)
    name.push_back(std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_');
  return name;
}

class PainterViewTest : public ::testing::TestWithParam<Terminal> {};

TEST_P(PainterViewTest, EveryUpdateShowsThePageAndCursorExactlyInOneWrite) {
  const Terminal& terminal = GetParam();
  PtyScreen pty(terminal.term, "C.UTF-8");
  ASSERT_TRUE(pty.ok());
  console::HeadlessHost headless;
  console::Pc pc(headless);
  ScreenPainter painter;
  TerminalModel model(kRows, kColumns);
  WriteCounter writes(pty.output_fd());
  painter.Setup(true, pty.output_fd());
  ASSERT_EQ(painter.colour_mode(), terminal.mode);
  model.Feed(pty.Take());
  writes.Take();

  for (const Update& update : Updates()) {
    SCOPED_TRACE(update.name);
    update.apply(pc, painter);
    painter.Show(pc);
    const int written = writes.Take();
    const std::string output = pty.Take();
    model.Feed(output);
    // With fewer colours some changes cannot be seen, and send nothing.
    EXPECT_EQ(written, output.empty() ? 0 : 1) << output.size() << " bytes";
    if (terminal.mode == ColourMode::kSixteen) {
      EXPECT_EQ(written, update.writes) << output.size() << " bytes";
    }
    if (update.writes == 0) {
      EXPECT_EQ(output, "");
    }
    EXPECT_EQ(output.find("$<"), std::string::npos) << "padding sent as text";
    EXPECT_EQ(ScreenMismatch(pc, model, terminal.mode), "");
    const console::CursorShape shape = pc.bios().cursor_shape();
    const TerminalModel::Cursor cursor = model.cursor();
    if (terminal.hides) {
      EXPECT_EQ(cursor.visible, !shape.hidden()) << Describe(cursor);
    }
    if (!shape.hidden()) {
      const int cell = pc.bios().CursorCell();
      EXPECT_EQ(cursor.row, cell / kColumns) << Describe(cursor);
      EXPECT_EQ(cursor.column, cell % kColumns) << Describe(cursor);
      if (terminal.shapes) {
        EXPECT_EQ(cursor.shape, shape.tall() ? VTERM_PROP_CURSORSHAPE_BLOCK : VTERM_PROP_CURSORSHAPE_UNDERLINE);
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Terminals, PainterViewTest,
                         ::testing::Values(Terminal{"xterm-256color", ColourMode::kSixteen, true},
                                           Terminal{"xterm", ColourMode::kEight, true},
                                           Terminal{"tmux-256color", ColourMode::kSixteen, true},
                                           Terminal{"screen", ColourMode::kEight, false},
                                           Terminal{"linux", ColourMode::kEight, false},
                                           Terminal{"rxvt-unicode-256color", ColourMode::kSixteen, false},
                                           Terminal{"vt100", ColourMode::kNone, false, false}),
                         TerminalName);

// One cell's attribute changing in a screen of mixed attributes reaches the
// terminal, sent with no more than a few neighbours (the painter may write a
// cell or two instead of moving the cursor).
TEST(PainterAttributeTest, AnAttributeChangeAloneIsSentAndNothingElse) {
  PtyScreen pty("xterm-256color", "C.UTF-8");
  ASSERT_TRUE(pty.ok());
  console::HeadlessHost headless;
  console::Pc pc(headless);
  ScreenPainter painter;
  TerminalModel model(kRows, kColumns);
  painter.Setup(true, pty.output_fd());
  MixedScreen(pc);
  pc.bios().SetCursorShape(kHidden);
  painter.Show(pc);
  model.Feed(pty.Take());
  ASSERT_EQ(ScreenMismatch(pc, model), "");

  struct Case {
    int row;
    int column;
    uint8_t attribute;
  };
  const Case cases[] = {{4, 10, 0x1E}, {4, 10, 0x0F}, {1, 1, 0x1F}, {25, 80, 0x07}, {13, 33, 0x8F}, {8, 2, 0x00}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.row) + "," + std::to_string(c.column) + " to " + std::to_string(c.attribute));
    SetAttribute(pc, c.row, c.column, c.attribute);
    painter.Show(pc);
    const std::string output = pty.Take();
    model.Feed(output);
    EXPECT_EQ(ScreenMismatch(pc, model), "");
    const int glyphs = GlyphsIn(output);
    EXPECT_GE(glyphs, 1);
    EXPECT_LE(glyphs, 4) << output.size() << " bytes";
  }
}

// A short way right along a row is made by writing again the cells the
// terminal already shows in the current rendition, where that costs no
// more bytes than a cursor move; otherwise the cursor moves.  Each step's
// bytes are what the terminal gets, and it must still show the page.
TEST(PainterRewriteTest, CellsAreWrittenAgainInsteadOfAMoveOnlyWhereThatIsShorterAndLooksTheSame) {
  PtyScreen pty("xterm-256color", "C.UTF-8");
  ASSERT_TRUE(pty.ok());
  console::HeadlessHost headless;
  console::Pc pc(headless);
  ScreenPainter painter;
  TerminalModel model(kRows, kColumns);
  painter.Setup(true, pty.output_fd());
  for (int row = 1; row <= kRows; ++row) Write(pc, row, 1, "abcdefghijklmnopqrstuvwxyz0123456789", 0x07);
  Write(pc, 3, 13, "m", 0x1E);          // another rendition inside the row
  Write(pc, 4, 1, "\xc4\xc4\xc4\xc4", 0x07);  // glyphs of three bytes each in UTF-8
  pc.bios().SetCursorShape(kUnderline);
  MoveCursor(pc, 3, 1);
  painter.Show(pc);
  model.Feed(pty.Take());
  ASSERT_EQ(ScreenMismatch(pc, model), "");

  struct Step {
    const char* name;
    std::function<void(console::Pc&)> apply;
    const char* rewritten;  // the output's glyphs, in order; "" when none
  };
  const Step steps[] = {
      {"two cells right", [](console::Pc& p) { MoveCursor(p, 3, 3); }, "ab"},
      {"four cells right", [](console::Pc& p) { MoveCursor(p, 3, 7); }, "cdef"},
      {"five cells right: a move", [](console::Pc& p) { MoveCursor(p, 3, 12); }, ""},
      {"over a cell of another rendition: a move", [](console::Pc& p) { MoveCursor(p, 3, 14); }, ""},
      {"two changes with two cells between",
       [](console::Pc& p) {
         Write(p, 3, 20, "X", 0x07);
         Write(p, 3, 23, "Y", 0x07);
         MoveCursor(p, 3, 24);
       },
       "XuvY"},
      {"over wide glyphs: a move", [](console::Pc& p) { MoveCursor(p, 4, 1); }, ""},
      {"two wide glyphs right: a move", [](console::Pc& p) { MoveCursor(p, 4, 3); }, ""},
      {"leftwards: a move", [](console::Pc& p) { MoveCursor(p, 4, 2); }, ""},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    step.apply(pc);
    painter.Show(pc);
    const std::string output = pty.Take();
    model.Feed(output);
    std::string glyphs;
    for (std::size_t i = 0; i < output.size(); ++i) {
      if (output[i] == '\x1b') {
        i = output.find_first_not_of("[0123456789;?", i + 1);
        if (i == std::string::npos) break;
      } else if (static_cast<unsigned char>(output[i]) >= 0x20) {  // not a motion (BS, CR)
        glyphs += output[i];
      }
    }
    EXPECT_EQ(glyphs, step.rewritten) << "output: " << output;
    EXPECT_EQ(ScreenMismatch(pc, model), "");
    const TerminalModel::Cursor cursor = model.cursor();
    const int cell = pc.bios().CursorCell();
    EXPECT_EQ(cursor.row, cell / kColumns) << Describe(cursor);
    EXPECT_EQ(cursor.column, cell % kColumns) << Describe(cursor);
  }
}

// On a terminal too small for the page the cursor shows only inside the
// rows and columns of the page that are on it: never on the notice below
// them, nor right of the page's last column shown.
TEST(PainterSmallTerminalTest, TheCursorShowsOnlyInsideThePartOfThePageShown) {
  struct Case {
    int rows;
    int columns;
    int cursor_row;  // 1-based, on the PC page
    int cursor_column;
    bool visible;
  };
  // 20 rows: 18 of the page and two of notice.  1 row: the notice alone.
  const Case cases[] = {
      {20, 80, 18, 5, true}, {20, 80, 19, 5, false}, {20, 80, 20, 5, false}, {20, 60, 3, 60, true},
      {20, 60, 3, 61, false}, {2, 80, 1, 1, false},  {23, 79, 21, 79, true}, {23, 79, 22, 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.columns) + "x" + std::to_string(c.rows) + ", cursor at " +
                 std::to_string(c.cursor_row) + "," + std::to_string(c.cursor_column));
    PtyScreen pty("xterm-256color", "C.UTF-8", c.rows, c.columns);
    ASSERT_TRUE(pty.ok());
    console::HeadlessHost headless;
    console::Pc pc(headless);
    ScreenPainter painter;
    TerminalModel model(c.rows, c.columns);
    painter.Setup(true, pty.output_fd());
    MixedScreen(pc);
    pc.bios().SetCursorShape(kUnderline);
    MoveCursor(pc, c.cursor_row, c.cursor_column);
    painter.Show(pc);
    model.Feed(pty.Take());
    ASSERT_TRUE(model.Contains("too small")) << model.Text();
    const TerminalModel::Cursor cursor = model.cursor();
    EXPECT_EQ(cursor.visible, c.visible) << Describe(cursor);
    if (c.visible) {
      EXPECT_EQ(cursor.row, c.cursor_row - 1) << Describe(cursor);
      EXPECT_EQ(cursor.column, c.cursor_column - 1) << Describe(cursor);
    }
    painter.Teardown();
  }
}

}  // namespace
}  // namespace host
