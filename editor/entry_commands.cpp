#include "editor/entry_commands.h"

#include "editor/data_files.h"

namespace editor {
namespace {

// The window's bytes as they stand, read past the end as zeros.
void ReloadNote(CurrentEntry& entry, DataFiles& files) {
  entry.note = files.ReadNote(entry.record);
  entry.note_edited = false;
  entry.note_new = false;
}

int64_t WindowEnd(const VerbRecord& r) { return static_cast<int64_t>(r.NoteStart) + r.NoteLength; }

}  // namespace

const std::string* NoteToStore(const CurrentEntry& entry) {
  // Only text that the user typed goes into the shared notes file: a window
  // that was merely moved must not write its old text over other notes.
  if (entry.record.NoteStart > 0 && !entry.note.empty() && entry.note_edited) return &entry.note;
  return nullptr;
}

bool ToggleFlag(CurrentEntry& entry, int16_t key_code) {
  int code = key_code;
  if (code >= 'a' && code <= 'n') code -= 32;
  if (code < 'A' || code > 'N') return false;
  const int bit = 1 << (code - 'A');
  const int flags = static_cast<uint16_t>(entry.record.Flags);
  entry.record.Flags = static_cast<int16_t>(static_cast<uint16_t>((flags & bit) == bit ? flags - bit : flags + bit));
  return true;
}

void DeleteEntry(CurrentEntry& entry, DataFiles& files, int16_t number) {
  entry.record.SetVerb(std::string(1, VerbRecord::kDeletedMark) + entry.record.Verb);
  // The note is not stored, so a window made for a new note would point at
  // bytes that were never written: the one on disk stays.
  if (entry.note_new) {
    VerbRecord on_disk;
    files.ReadEntry(number, on_disk);
    entry.record.NoteStart = on_disk.NoteStart;
    entry.record.NoteLength = on_disk.NoteLength;
  }
  files.SaveEntry(number, entry.record, nullptr);
}

void ShiftNoteLeft(CurrentEntry& entry, DataFiles& files) {
  VerbRecord& r = entry.record;
  r.NoteStart = r.NoteStart == INT32_MIN ? INT32_MIN : r.NoteStart - 1;
  if (r.NoteStart > 0 && r.NoteLength > 0) {
    ReloadNote(entry, files);
  } else {
    r.NoteStart = 0;
    r.NoteLength = 0;
  }
}

void ShiftNoteRight(CurrentEntry& entry, DataFiles& files) {
  VerbRecord& r = entry.record;
  if (r.NoteStart < INT32_MAX) r.NoteStart += 1;
  if (r.NoteLength > 0 && WindowEnd(r) < files.NotesSize()) ReloadNote(entry, files);
}

void ExtendNote(CurrentEntry& entry, DataFiles& files) {
  VerbRecord& r = entry.record;
  if (r.NoteLength < INT16_MAX) r.NoteLength = static_cast<int16_t>(r.NoteLength + 1);
  if (r.NoteStart > 0 && WindowEnd(r) < files.NotesSize()) ReloadNote(entry, files);
}

void ShortenNote(CurrentEntry& entry, DataFiles& files) {
  VerbRecord& r = entry.record;
  if (r.NoteLength > INT16_MIN) r.NoteLength = static_cast<int16_t>(r.NoteLength - 1);
  if (r.NoteLength > 0 && r.NoteStart > 0) {
    ReloadNote(entry, files);
  } else {
    r.NoteLength = 0;
    r.NoteStart = 0;
  }
}

}  // namespace editor

