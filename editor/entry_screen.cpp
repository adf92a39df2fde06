/*
 * Paints one entry over the previous one without clearing the whole screen. Rows that hold text of
 * varying length are blanked first; the flag grid and key help have fixed widths and are simply
 * overprinted. It only reads the entry, so callers repaint after each change.
 */
#include "editor/entry_screen.h"

#include <array>

#include "console/text_console.h"
#include "editor/verb_flags.h"

namespace editor {
namespace {
constexpr int kFlagRow[14] = {4, 4, 4, 5, 5, 5, 6, 6, 6, 7, 7, 7, 8, 8};
constexpr int kFlagColumn[14] = {1, 29, 57, 1, 29, 57, 1, 29, 57, 1, 29, 57, 1, 29};
constexpr std::array<char, 80> kBlankRow = [] {
  std::array<char, 80> blanks{};
  blanks.fill(' ');
  return blanks;
}();
}  // namespace

// Leaves the cursor at the start of row `first`, where ShowEntry begins printing the note.
void ClearRows(console::TextConsole& screen, int16_t first, int16_t last) {
  const std::string_view blanks(kBlankRow.data(), kBlankRow.size());
  for (int row = first; row <= last; ++row) {
    screen.MoveCursor(row, 1, 0);
    screen.PrintText(blanks, false);
  }
  screen.MoveCursor(first, 1, 0);
}

void ShowEntry(console::TextConsole& screen, const VerbRecord& entry, std::string_view note) {
  ClearRows(screen, 1, 2);
  screen.MoveCursor(2, 1);
  screen.PrintText(entry.Verb, false);
  screen.PrintSpaces(4);
  screen.PrintText("Type: ", false);
  screen.PrintNumber(entry.Flags, false);
  screen.PrintSpaces(5);
  screen.PrintText("Notes start: ", false);
  screen.PrintNumber(entry.NoteStart, false);
  screen.PrintText(" length: ", false);
  screen.PrintNumber(entry.NoteLength, true);

  for (int flag = 0; flag < 14; ++flag) {
    screen.MoveCursor(kFlagRow[flag], kFlagColumn[flag]);
    screen.PrintText(kFlagLabels[static_cast<std::size_t>(flag)], false);
    // Bit 0 is flag A and bit 13 flag N, as in ToggleFlag: Flags 5 shows "+" for A and C.
    const int bit = 1 << flag;
    screen.PrintText((entry.Flags & bit) == bit ? "+" : "-", true);
  }

  // Must come before the definition and the arrow help, since rows 21 and 23 are wiped too.
  ClearRows(screen, 10, 23);
  screen.PrintText("=", false);
  screen.PrintText(note, false);
  screen.PrintText("+", true);

  screen.MoveCursor(21, 1);
  screen.PrintText("DEFINITION: ", false);
  screen.PrintText(entry.Definition, true);

  // Without a window the row stays blank from the clear above.
  if (entry.NoteStart > 0) {
    screen.MoveCursor(23, 19);
    // Code page 437 arrows: up, down, then right and left.
    screen.PrintText("\x18", false);
    screen.PrintText("=Shorten note ", false);
    screen.PrintText("\x19", false);
    screen.PrintText("=Extend note ", false);
    screen.PrintText("\x1A\x1B", false);
    screen.PrintText("=shift note", true);
  }

  screen.MoveCursor(24, 4);
  screen.PrintText("A-N=Change f1=Define f2=Notes f3=Verb f4=Del ENTER=Next BS=Last Q=quit", false);
}

}  // namespace editor
