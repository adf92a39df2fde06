#pragma once
// The note that verbtool leaves beside the verb list while it replaces the
// two data files one after the other (compact --notes, import, merge): the new
// verb list whole, and the size and a checksum of the old files and of the
// new notes file.  Once it is on disk the new pair is decided; the next
// writer finds it and ends the work.  The editor refuses a folder that
// holds one.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "editor/compact_journal_name.h"

namespace tools {

// Its name is the editor's, which refuses a folder that holds it.
using editor::kCompactJournal;

// FNV-1a, 64 bits: tells the old files from the new ones.
uint64_t FileChecksum(std::string_view bytes);

// A file told by its size and checksum.
struct FileSummary {
  uint64_t size = 0;
  uint64_t checksum = 0;

  static FileSummary Of(std::string_view bytes) { return {bytes.size(), FileChecksum(bytes)}; }
  bool Describes(std::string_view bytes) const { return bytes.size() == size && FileChecksum(bytes) == checksum; }
};

// The command that wrote a journal, for the messages of the one that ends
// its work.
enum class JournalWriter { kCompact, kImport, kMerge, kReplace };

// "compact", "import", "merge", "replace": the command's name.
const char* JournalWriterName(JournalWriter writer);

struct CompactJournal {
  JournalWriter writer = JournalWriter::kCompact;
  std::optional<FileSummary> old_list;   // the verb list being replaced; none: there was none
  std::optional<FileSummary> old_notes;  // the notes file being replaced; none: there was none
  FileSummary notes;                     // the new notes file
  std::string verb_list;                 // the new verb list

  std::string Encode() const;
  // nullopt for bytes that are not a whole journal.
  static std::optional<CompactJournal> Decode(std::string_view bytes);

  // Whether the notes file as it is now (nullopt: missing) is the old one,
  // or the new one; and the same for the verb list.
  bool HoldsOldNotes(const std::optional<std::string>& notes_now) const;
  bool HoldsNewNotes(const std::optional<std::string>& notes_now) const;
  bool HoldsOldList(const std::optional<std::string>& list_now) const;
};

}  // namespace tools
