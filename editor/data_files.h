#pragma once
// The two data files: entries of the verb list by number, note windows in
// the notes file.  Channel 1 holds the verb list, channel 2 the notes.
#include <cstdint>
#include <span>
#include <string>

#include "console/error_stop.h"
#include "editor/verb_index.h"
#include "editor/verb_record.h"

namespace console {
class FileChannels;
}

namespace editor {

class DataFiles {
 public:
  static constexpr int kVerbChannel = 1;
  static constexpr int kNotesChannel = 2;
  // The record count is 16 bits; entries past this are never touched.
  static constexpr int16_t kMaxEntries = 32767;

  // An interrupted compact's journal is in the folder: "Permission denied"
  // here, as for a folder that another program holds.
  static constexpr console::Location kUnfinishedCompactStop{0x1B20, 0x0001};

  explicit DataFiles(console::FileChannels& channels) : channels_(channels) {}

  // Opens the list and takes the lock of the folders that hold both files
  // for the run; stops at kUnfinishedCompactStop when a compact was cut
  // short there.
  void OpenVerbList();
  void OpenNotes();

  int16_t record_count() const { return record_count_; }
  // Also forgets the verb index (the list was rewritten).
  void set_record_count(int16_t count) {
    record_count_ = count;
    index_.Clear();
  }

  void ReadEntry(int32_t number, VerbRecord& record);
  // Entry `number`'s verb field into `verb`: from the verb index once the
  // index holds it (no file read), else read from the file.
  void ReadVerb(int32_t number, std::string& verb);
  // Raw bytes of consecutive entries from `first`, as many as `bytes` holds.
  void ReadEntries(int32_t first, std::span<uint8_t> bytes);
  // Writing past the last entry makes the list that much longer.
  void WriteEntry(int32_t number, const VerbRecord& record);
  // The lowest-numbered entry whose verb field is exactly `verb` (kVerbSize
  // bytes); 0 when none is.  The first call reads the whole list into an
  // index that every WriteEntry keeps up to date, and that ReadVerb then
  // answers from.
  int32_t FirstEntryWithVerb(const std::string& verb);
  // Reads the whole list into that index now, unless it holds it already.
  void BuildVerbIndex();
  bool verb_index_built() const { return index_.built(); }
  // The window's text when it may be loaded (it starts before the notes
  // file's last byte), else "".
  std::string LoadNote(const VerbRecord& record);
  // The window's bytes wherever it lies, zeros past the end of the file;
  // "" for a window with no bytes or starting before the file.
  std::string ReadNote(const VerbRecord& record);
  // The note written back at the entry's window start.
  void StoreNote(const VerbRecord& record, const std::string& note);
  // A confirmed save of entry `number`: the note (when given) is written and
  // synced first, then the record that points at it.  Both are on disk when
  // this returns.  A failure before the record is stored takes the notes
  // file back to what it was (the old bytes in place, the length), so that
  // neither a record points at note bytes that were never written nor an
  // old record goes with a new note.  A note whose window starts past the
  // end of the notes file is stored at the end instead (the record saved
  // says so), so a save never grows the file by more than the note.
  void SaveEntry(int32_t number, const VerbRecord& entry, const std::string* note);
  // Where a new note of `length` bytes goes: just behind the notes file's
  // end.  False when that would put any of its bytes (or the blank that
  // follows a one-byte note) past the last position a window can name.
  bool PlaceNewNote(std::size_t length, int32_t& start);
  // Lengths as 32-bit numbers (at most 2^31 - 1).
  int32_t NotesLength();
  int32_t VerbListLength();
  // The notes file's true length, for comparisons with window positions.
  int64_t NotesSize();

  console::FileChannels& channels() { return channels_; }

 private:
  // Best effort after a failed save: `old_bytes` back at `start`, the file
  // cut back to `old_size`.
  void TakeBackNote(int32_t start, const std::string& old_bytes, int64_t old_size);

  console::FileChannels& channels_;
  int16_t record_count_ = 0;
  VerbIndex index_;
};

}  // namespace editor
