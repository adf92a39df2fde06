#include "editor/editor.h"

#include <cstdlib>
#include <new>

#include "console/error_stop.h"
#include "console/pc.h"
#include "editor/entry_screen.h"
#include "support/file_exists.h"

namespace editor {

Editor::Editor(console::Pc& pc)
    : pc_(pc),
      files_(pc.files()),
      screen_access_(pc),
      field_editor_(pc, screen_access_),
      lookup_(files_),
      text_commands_(pc.screen(), pc.keyboard(), field_editor_, files_, lookup_),
      exit_pass_(pc, files_) {}

int16_t Editor::ReadKey() {
  console::Keyboard& keyboard = pc_.keyboard();
  // With nothing queued, wait at once: the host takes in everything that is
  // there when it wakes, so asking it first would only cost a system call.
  if (keyboard.queue().empty()) {
    if (!files_.verb_index_built()) {
      // Nothing to do until a key comes: the screen goes out first, then the
      // verbs are read into the index, so that no lookup has to read the list.
      pc_.host().Present(pc_);
      files_.BuildVerbIndex();
    }
    keyboard.IdleUntilKey();
  }
  std::string text = keyboard.PollKey();
  while (text.empty()) {
    keyboard.IdleUntilKey();  // sleeps in the host; no busy polling
    text = keyboard.PollKey();
  }
  const auto first = static_cast<uint8_t>(text[0]);
  const auto second = text.size() > 1 ? static_cast<uint8_t>(text[1]) : 0;
  return static_cast<int16_t>(static_cast<uint16_t>(first + 256 * second));
}

// A memory failure anywhere in the run is the error stop "Out of memory",
// shown like every other failure of a service.
void Editor::RunEditor() try {
  if (!support::FileExists(pc_.host_files(), kVerbListFile)) {
    missing_file_ = kVerbListFile;
    return;
  }
  files_.OpenVerbList();
  if (!support::FileExists(pc_.host_files(), kNotesFile)) {
    missing_file_ = kNotesFile;
    return;
  }
  files_.OpenNotes();
  pc_.screen().ClearScreen();
  entry_number_ = 1;
  int16_t run_modified = 0;
  int16_t action = 1;
  do {
    files_.ReadEntry(entry_number_, current_.record);
    current_.note = files_.LoadNote(current_.record);
    current_.note_edited = false;
    current_.note_new = false;
    ShowEntry(pc_.screen(), current_.record, current_.note);
    EditEntry(entry_number_, action, run_modified);
    if (action == 1) {
      if (entry_number_ < files_.record_count()) ++entry_number_;
      else entry_number_ = files_.record_count();
    } else if (action == 2) {
      --entry_number_;
    } else if (action < 0) {
      entry_number_ = static_cast<int16_t>(-action);
    }
    // An empty list still shows entry 1.
    if (entry_number_ < 1) entry_number_ = 1;
  } while (action != 0);
  if (run_modified != 0) exit_pass_.SortAndCompact(current_.record);
} catch (const std::bad_alloc&) {
  throw console::ErrorStop(console::messages::kOutOfMemory, kOutOfMemoryStop);
}

void Editor::Repaint(int16_t& entry_changed) {
  entry_changed = -1;
  ShowEntry(pc_.screen(), current_.record, current_.note);
}

void Editor::SavePrompt(int16_t entry_number, int16_t& run_modified) {
  console::TextConsole& screen = pc_.screen();
  screen.MoveCursor(22, 30);
  screen.PrintText("Save this entry? (Y/N)", true);
  const std::string answer = pc_.keyboard().WaitForKey();
  if (answer != "Y" && answer != "y") return;
  // Note first, then the record that points at it; both on disk before the
  // editor goes on, and no signal ends the program between them.
  const console::EndingHeld held(pc_.host());
  files_.SaveEntry(entry_number, current_.record, NoteToStore(current_));
  run_modified = -1;
}

void Editor::EditEntry(int16_t& entry_number, int16_t& action, int16_t& run_modified) {
  action = 1;
  int16_t entry_changed = 0;
  for (;;) {
    const int16_t key = ReadKey();
    switch (key) {
      case keys::kEnter:
        if (entry_changed) SavePrompt(entry_number, run_modified);
        return;
      case keys::kBackspace:
        if (entry_changed) SavePrompt(entry_number, run_modified);
        action = 2;
        return;
      case keys::kEsc:
      case 'Q':
      case 'q':
        action = 0;
        if (entry_changed) SavePrompt(entry_number, run_modified);
        return;
      case keys::kF4: {
        run_modified = -1;
        const console::EndingHeld held(pc_.host());
        DeleteEntry(current_, files_, entry_number);
        action = 1;
        return;
      }
      case keys::kLeft:
        ShiftNoteLeft(current_, files_);
        Repaint(entry_changed);
        break;
      case keys::kRight:
        ShiftNoteRight(current_, files_);
        Repaint(entry_changed);
        break;
      case keys::kDown:
        ExtendNote(current_, files_);
        Repaint(entry_changed);
        break;
      case keys::kUp:
        ShortenNote(current_, files_);
        Repaint(entry_changed);
        break;
      case keys::kF1:
        text_commands_.EditDefinition(current_);
        Repaint(entry_changed);
        break;
      case keys::kF2:
        // A note that the notes file has no room for leaves the entry as it was.
        if (text_commands_.EditNote(current_)) Repaint(entry_changed);
        break;
      case keys::kF3: {
        int16_t found = 0;
        if (text_commands_.LookUpVerb(found)) {
          action = static_cast<int16_t>(-found);
          return;
        }
        break;
      }
      default:
        if (ToggleFlag(current_, key)) Repaint(entry_changed);
        break;
    }
  }
}

}  // namespace editor
