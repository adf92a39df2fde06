#pragma once
// Commands that change the current entry without typing text: the flag
// toggles, deletion and the note-window arrows.
#include <cstdint>
#include <string>

#include "editor/verb_record.h"

namespace editor {

class DataFiles;

// The current entry and note as the driver holds them.
struct CurrentEntry {
  VerbRecord record;
  std::string note;
  // Set only when the note text was typed by the user; only such text is
  // ever written into the shared notes file.
  bool note_edited = false;
  // The note was typed new with F2 and its window put behind the notes
  // file's end: only the save prompt makes that window real.
  bool note_new = false;
};

// The note text that saving `entry` writes into the notes file, or null.
const std::string* NoteToStore(const CurrentEntry& entry);

// Key codes of the letter keys A-N / a-n; returns false for other keys.
bool ToggleFlag(CurrentEntry& entry, int16_t key_code);
// Marks the entry deleted and writes its record as entry `number` at once,
// with every change made to it but the note text, which F4 never stores: a
// note typed new leaves the record with the window it had on disk.
void DeleteEntry(CurrentEntry& entry, DataFiles& files, int16_t number);

void ShiftNoteLeft(CurrentEntry& entry, DataFiles& files);
void ShiftNoteRight(CurrentEntry& entry, DataFiles& files);
void ExtendNote(CurrentEntry& entry, DataFiles& files);
void ShortenNote(CurrentEntry& entry, DataFiles& files);

}  // namespace editor
