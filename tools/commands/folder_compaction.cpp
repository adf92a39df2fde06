/*
 * Compacts a folder's verb list and, if asked, its notes file. Run works on whole files in memory:
 * it recovers, reads, computes the new bytes, and writes only if something differs. A change to
 * the list alone replaces one file; a change to the notes goes through the journalled pair write,
 * since the entries and the notes have to match.
 */
#include "tools/commands/folder_compaction.h"

#include <vector>

#include "editor/data_files.h"
#include "editor/verb_record.h"
#include "tools/commands/notes_compaction.h"
#include "tools/model/data_image.h"
#include "tools/model/tool_error.h"

namespace tools {
namespace {
constexpr std::size_t kMostEntries = editor::DataFiles::kMaxEntries;
}  // namespace

CompactResult FolderCompaction::Run(bool notes) {
  CompactResult result;
  // Comes before the reads, so that the bytes compacted below are those recovery leaves behind.
  result.recovered = writer_.Recover();
  const std::string list_bytes = folder_.ReadWhole(editor::kVerbListFile);
  // The editor's pass sorts the first 32767 entries and, when it cuts, drops
  // all that follows them: entries past the limit would be lost.
  if (const std::size_t entries = list_bytes.size() / editor::VerbRecord::kSize; entries > kMostEntries)
    throw ToolError(folder_.Shown(editor::kVerbListFile) + ": " + std::to_string(entries) +
                    " entries, more than the " + std::to_string(kMostEntries) + " the editor takes; nothing changed");
  result.list = CompactVerbList(list_bytes);
  result.notes = notes;
  if (!notes) {
    if (result.list.changed) {
      writer_.ReplaceOne(editor::kVerbListFile, result.list.bytes, kListBackup);
      result.list_written = true;
    }
    return result;
  }

  const std::string old_notes = folder_.ReadWhole(editor::kNotesFile);
  // Starts from the list already compacted, so notes are kept only for entries that remain. The
  // image's own notes stay empty because CompactNotes takes the old ones directly.
  DataImage image = DataImage::FromFiles(result.list.bytes, "");
  CompactedNotes compacted = CompactNotes(image.entries, old_notes);
  image.entries = std::move(compacted.entries);
  const std::string new_list = image.VerbListBytes();
  result.notes_before = old_notes.size();
  result.notes_after = compacted.notes.size();
  // Compared with the bytes on disk, because the notes pass may alter entries after the first pass
  // has set this flag.
  result.list.changed = new_list != list_bytes;
  if (compacted.notes == old_notes) {
    if (result.list.changed) {
      writer_.ReplaceOne(editor::kVerbListFile, new_list, kListBackup);
      result.list_written = true;
    }
    return result;
  }
  // Gets the old pair along with the new one. Both files count as written here, even if the list's
  // bytes came out the same.
  writer_.Replace(FilePair{list_bytes, old_notes}, new_list, compacted.notes, JournalWriter::kCompact);
  result.notes_written = true;
  result.list_written = true;
  return result;
}

}  // namespace tools
