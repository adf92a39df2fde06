// The editor as a terminal emulator shows it: the glyphs and colours of the
// cells, and the cursor's place, shape and visibility, from the bytes the
// program really sends to an xterm-256color terminal.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "common/temp_folder.h"
#include "vterm/dictionary_bytes.h"
#include "vterm/terminal_session.h"

namespace host {
namespace {

// Keys as xterm sends them (application cursor mode is not needed for these).
constexpr const char* kF1 = "\x1bOP";
constexpr const char* kInsert = "\x1b[2~";
constexpr const char* kEnter = "\r";

constexpr const char* kKeyHelp = "A-N=Change f1=Define f2=Notes f3=Verb f4=Del ENTER=Next BS=Last Q=quit";

constexpr int kDefinitionRow = 20;  // 0-based: row 21 of the screen

class TerminalViewTest : public ::testing::Test {
 protected:
  // Writes the data files; `notes` and the texts are code page 437 bytes.
  void WriteFiles(const std::string& notes, const std::vector<DictionaryEntry>& entries) {
    verb_list_ = VerbListBytes(entries);
    notes_ = notes;
    folder_.Write("verblist.vrb", verb_list_);
    folder_.Write("Verbnote.vrb", notes_);
  }

  TerminalSession& Start() {
    session_.emplace(VERBED_BINARY, folder_.path());
    return *session_;
  }

  // Cells of `row` (all rows when -1) not shown as light grey (palette 7)
  // on black (palette 0) without other attributes: the PC's attribute 7,
  // in explicit colours rather than the terminal's defaults.
  std::vector<std::string> CellsNotLightGreyOnBlack(int only_row = -1) const {
    std::vector<std::string> wrong;
    const TerminalModel& screen = session_->screen();
    for (int row = 0; row < screen.rows(); ++row) {
      if (only_row >= 0 && row != only_row) continue;
      for (int column = 0; column < screen.columns(); ++column) {
        const VTermScreenCell cell = screen.Cell(row, column);
        const bool fg_ok = VTERM_COLOR_IS_INDEXED(&cell.fg) && !VTERM_COLOR_IS_DEFAULT_FG(&cell.fg) &&
                           cell.fg.indexed.idx == 7;
        const bool bg_ok = VTERM_COLOR_IS_INDEXED(&cell.bg) && !VTERM_COLOR_IS_DEFAULT_BG(&cell.bg) &&
                           cell.bg.indexed.idx == 0;
        const bool plain = cell.attrs.bold == 0 && cell.attrs.blink == 0 && cell.attrs.reverse == 0 &&
                           cell.attrs.underline == 0 && cell.attrs.italic == 0 && cell.width == 1;
        if (!(fg_ok && bg_ok && plain)) {
          wrong.push_back(std::to_string(row) + "," + std::to_string(column) + " fg type " +
                          std::to_string(cell.fg.type) + " idx " + std::to_string(cell.fg.indexed.idx) +
                          " bg type " + std::to_string(cell.bg.type) + " idx " +
                          std::to_string(cell.bg.indexed.idx) + (plain ? "" : " with attributes"));
        }
      }
    }
    return wrong;
  }

  // "" when no cell is wrong; otherwise how many and the first few.
  static std::string Summary(const std::vector<std::string>& wrong) {
    if (wrong.empty()) return "";
    std::string text = std::to_string(wrong.size()) + " cells:";
    for (std::size_t i = 0; i < wrong.size() && i < 3; ++i) text += " [" + wrong[i] + "]";
    return text;
  }

  testing_support::TempFolder folder_;
  std::string verb_list_;
  std::string notes_;
  std::optional<TerminalSession> session_;
};

// "Über den Fluß" and "to go äöü" in code page 437.
const std::string kUmlautNote = "\x9a" "ber den Flu\xe1";
const std::string kUmlautDefinition = "to go \x84\x94\x81";

TEST_F(TerminalViewTest, EntryScreenShowsCodePageGlyphsInLightGreyOnBlackWithoutACursor) {
  WriteFiles(kUmlautNote, {{"gehen", 5, 1, static_cast<int16_t>(kUmlautNote.size()), kUmlautDefinition},
                           {"singen", 0, 0, 0, "to sing"}});
  TerminalSession& session = Start();
  ASSERT_TRUE(session.SettleOn(kKeyHelp)) << session.Dump();
  const TerminalModel& screen = session.screen();

  EXPECT_EQ(screen.RowText(9), "=\u00dcber den Flu\u00df+") << session.Dump();
  EXPECT_EQ(screen.RowText(kDefinitionRow), "DEFINITION: to go \u00e4\u00f6\u00fc") << session.Dump();
  EXPECT_EQ(screen.RowText(22), std::string(18, ' ') + "\u2191=Shorten note \u2193=Extend note \u2192\u2190=shift note")
      << session.Dump();
  // The arrows are one character each in their own cells.
  const struct {
    int column;
    uint32_t glyph;
  } arrows[] = {{18, 0x2191}, {33, 0x2193}, {47, 0x2192}, {48, 0x2190}};
  for (const auto& arrow : arrows) {
    const VTermScreenCell cell = screen.Cell(22, arrow.column);
    EXPECT_EQ(cell.chars[0], arrow.glyph) << "column " << arrow.column;
    EXPECT_EQ(cell.chars[1], 0u) << "column " << arrow.column;
  }
  EXPECT_EQ(screen.RowText(23), std::string(3, ' ') + kKeyHelp);

  EXPECT_EQ(Summary(CellsNotLightGreyOnBlack()), "");
  EXPECT_FALSE(screen.cursor().visible) << Describe(screen.cursor());
  EXPECT_TRUE(screen.alternate_screen());
}

TEST_F(TerminalViewTest, FieldEditorShowsItsModeByTheCursorShapeOnTheFieldsCell) {
  WriteFiles(kUmlautNote, {{"gehen", 5, 1, static_cast<int16_t>(kUmlautNote.size()), kUmlautDefinition},
                           {"singen", 0, 0, 0, "to sing"}});
  TerminalSession& session = Start();
  ASSERT_TRUE(session.SettleOn(kKeyHelp)) << session.Dump();

  using Cursor = TerminalModel::Cursor;
  auto cursor_is = [](Cursor wanted) {
    return [wanted](const TerminalModel& screen) { return screen.cursor() == wanted; };
  };
  // The PC's cursor blinks in either shape.
  const Cursor underline_at_start{kDefinitionRow, 0, true, VTERM_PROP_CURSORSHAPE_UNDERLINE, true};
  session.Send(kF1);
  ASSERT_TRUE(session.Settle(cursor_is(underline_at_start))) << session.Dump();
  EXPECT_EQ(session.screen().RowText(kDefinitionRow), "to go \u00e4\u00f6\u00fc");

  session.Send("ab");  // overwrite mode
  ASSERT_TRUE(session.Settle(cursor_is({kDefinitionRow, 2, true, VTERM_PROP_CURSORSHAPE_UNDERLINE, true})))
      << session.Dump();
  EXPECT_EQ(session.screen().RowText(kDefinitionRow), "ab go \u00e4\u00f6\u00fc");

  session.Send(kInsert);
  ASSERT_TRUE(session.Settle(cursor_is({kDefinitionRow, 2, true, VTERM_PROP_CURSORSHAPE_BLOCK, true})))
      << session.Dump();

  session.Send("c");  // insert mode pushes the rest right
  ASSERT_TRUE(session.Settle(cursor_is({kDefinitionRow, 3, true, VTERM_PROP_CURSORSHAPE_BLOCK, true})))
      << session.Dump();
  EXPECT_EQ(session.screen().RowText(kDefinitionRow), "abc go \u00e4\u00f6\u00fc");
  EXPECT_EQ(Summary(CellsNotLightGreyOnBlack(kDefinitionRow)), "");

  session.Send(kEnter);
  ASSERT_TRUE(session.Settle([](const TerminalModel& screen) {
    return !screen.cursor().visible && screen.RowText(kDefinitionRow) == "DEFINITION: abc go \u00e4\u00f6\u00fc";
  })) << session.Dump();
  EXPECT_EQ(Summary(CellsNotLightGreyOnBlack()), "");

  // Quit without saving: the terminal is given back as it was.
  session.Send("q");
  ASSERT_TRUE(session.SettleOn("Save this entry? (Y/N)")) << session.Dump();
  session.Send("n");
  EXPECT_EQ(session.WaitForExit(), 0) << session.Dump();
  const Cursor after = session.screen().cursor();
  EXPECT_FALSE(session.screen().alternate_screen());
  EXPECT_TRUE(after.visible);
  EXPECT_EQ(after.shape, session.initial_cursor().shape) << Describe(after);
  EXPECT_EQ(folder_.Read("verblist.vrb"), verb_list_);
  EXPECT_EQ(folder_.Read("Verbnote.vrb"), notes_);
}

TEST_F(TerminalViewTest, ControlBytesInANoteShowAsTheirGlyphsAndDoNothingToTheTerminal) {
  // Sequences that would clear the screen, leave the alternate screen and
  // reset the terminal if they got there raw; backspace, the eight-bit CSI,
  // delete, a zero byte (a blank) and 14.  (Bell, tab, line breaks and a few
  // others act on the PC's screen instead, so they are left out here.)
  const std::string note = std::string("\x1b[2J\x1b[?1049l\x08\x9b" "1m\x7f") + std::string(1, '\0') + "\x0e\x1b" "c";
  WriteFiles(note, {{"gehen", 0, 1, static_cast<int16_t>(note.size()), "to go"}});
  TerminalSession& session = Start();
  ASSERT_TRUE(session.SettleOn(kKeyHelp)) << session.Dump();
  const TerminalModel& screen = session.screen();

  EXPECT_EQ(screen.RowText(9), "=\u2190[2J\u2190[?1049l\u25d8\u00a21m\u2302 \u266b\u2190" "c+") << session.Dump();
  EXPECT_EQ(screen.RowText(kDefinitionRow), "DEFINITION: to go");
  EXPECT_NE(screen.RowText(1).find("Type:"), std::string::npos) << session.Dump();
  EXPECT_EQ(Summary(CellsNotLightGreyOnBlack()), "");
  EXPECT_FALSE(screen.cursor().visible);
  EXPECT_TRUE(screen.alternate_screen());
}

}  // namespace
}  // namespace host
