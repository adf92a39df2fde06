#pragma once
// The note that `compact --notes` leaves in the folder while it replaces
// the two data files one after the other: the new verb list whole, and the
// size and a checksum of the new notes file.  Once it is on disk the new
// pair is decided; the next compact finds it and ends the work.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "editor/compact_journal_name.h"

namespace tools {

// Its name is the editor's, which refuses a folder that holds it.
using editor::kCompactJournal;

struct CompactJournal {
  uint64_t old_list_size = 0;  // the verb list being replaced
  uint64_t old_list_checksum = 0;
  uint64_t old_notes_size = 0;  // the notes file being replaced
  uint64_t old_notes_checksum = 0;
  uint64_t notes_size = 0;  // the new one
  uint64_t notes_checksum = 0;
  std::string verb_list;  // the new verb list

  std::string Encode() const;
  // nullopt for bytes that are not a whole journal.
  static std::optional<CompactJournal> Decode(std::string_view bytes);
  // Whether `notes` is the notes file this journal was written for.
  bool DescribesNotes(std::string_view notes) const;
  bool DescribesOldNotes(std::string_view notes) const;
  bool DescribesOldList(std::string_view list) const;
};

// FNV-1a, 64 bits: tells the old files from the new ones.
uint64_t FileChecksum(std::string_view bytes);

}  // namespace tools
