#include "editor/text_commands.h"

#include <algorithm>

#include "console/keyboard.h"
#include "console/text_console.h"
#include "editor/data_files.h"
#include "editor/entry_commands.h"
#include "editor/entry_screen.h"
#include "editor/verb_lookup.h"
#include "support/field_editor.h"
#include "support/trim_blanks.h"

namespace editor {

void TextCommands::Edit(std::string& text, int16_t row, int16_t column) {
  // Always a fresh edit, light grey, free text; the ending key is not used.
  int16_t trimmed_length = 0;
  int16_t exit_key = 0;
  int16_t numeric_only = 0;
  int16_t upper_case = 0;
  int16_t exit_attribute = 7;
  int16_t edit_attribute = 7;
  fields_.EditField(text, trimmed_length, exit_key, numeric_only, upper_case, exit_attribute, edit_attribute, row,
                    column);
}

void TextCommands::EditDefinition(CurrentEntry& entry) {
  std::string text = entry.record.Definition;
  Edit(text, 21, 1);
  entry.record.SetDefinition(text);
}

bool TextCommands::EditNote(CurrentEntry& entry) {
  if (!entry.note.empty()) {
    // A window longer than the field takes keeps its tail as it is.
    const std::size_t length = entry.note.size();
    const std::size_t editable = std::min(length, kMaxNoteField);
    std::string text = entry.note.substr(0, editable);
    Edit(text, 13, 1);
    ClearRows(screen_, 13, 14);
    text.resize(editable, ' ');
    entry.note = text + entry.note.substr(editable);
  } else {
    // A new note goes behind the end of the notes file; when even an empty
    // one has no position left there, nothing is typed at all.
    int32_t start = 0;
    if (!files_.PlaceNewNote(0, start)) {
      RefuseNote();
      return false;
    }
    std::string text(kNewNoteWidth, ' ');
    Edit(text, 13, 1);
    ClearRows(screen_, 13, 14);
    const std::string note = support::TrimBlanks(text);
    if (!files_.PlaceNewNote(note.size(), start)) {
      RefuseNote();  // it would run past the last position
      return false;
    }
    entry.note = note;
    entry.record.NoteStart = start;
    entry.record.NoteLength = static_cast<int16_t>(entry.note.size());
    entry.note_new = true;
  }
  entry.note_edited = true;
  return true;
}

void TextCommands::RefuseNote() {
  screen_.SoundBell();
  // What was typed ahead was meant for the note: on the entry screen its
  // letters would toggle flags.
  keyboard_.FlushKeys();
}

bool TextCommands::LookUpVerb(int16_t& entry) {
  std::string text(VerbRecord::kVerbSize, ' ');
  Edit(text, 13, 30);
  ClearRows(screen_, 13, 13);
  if (support::TrimBlanks(text).empty()) return false;
  lookup_.FindOrAddVerb(text, entry);
  if (entry == 0) {
    screen_.SoundBell();  // the list is full: the verb cannot be added
    return false;
  }
  return true;
}

}  // namespace editor
