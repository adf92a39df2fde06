#pragma once
// The two data files held in memory: the entries of the verb list with
// whatever trails its last whole record, and the notes file whole.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "editor/verb_record.h"

namespace tools {

struct DataImage {
  std::vector<editor::VerbRecord> entries;
  std::string tail;   // bytes after the last whole record, fewer than 96
  std::string notes;  // the notes file, every byte

  // Splits verb list bytes into records and the tail.
  static DataImage FromFiles(std::string_view verb_list, std::string notes);
  std::string VerbListBytes() const;
  // The note the editor shows for an entry.
  std::string NoteOf(const editor::VerbRecord& record) const { return LoadNoteWindow(notes, record); }

  // The editor loads a window only when it starts inside the notes file and
  // before its last byte; it then reads NoteLength bytes, zero bytes past
  // the end of the file.  A negative length loads nothing.
  static bool WindowLoads(int32_t note_start, std::size_t notes_length);
  static std::string LoadNoteWindow(std::string_view notes, const editor::VerbRecord& record);
};

}  // namespace tools
