#include "tools/commands/folder_compaction.h"

#include <cerrno>
#include <vector>

#include "console/error_stop.h"
#include "console/file_replace.h"
#include "console/host_files.h"
#include "editor/data_files.h"
#include "editor/exit_pass.h"
#include "editor/verb_record.h"
#include "tools/commands/notes_compaction.h"
#include "tools/model/compact_journal.h"
#include "tools/model/data_image.h"
#include "tools/model/tool_error.h"

namespace tools {
namespace {
constexpr console::Location kSite{0x7C00, 0x0001};  // verbtool's own: ReplaceFile wants one
constexpr std::size_t kMostEntries = editor::DataFiles::kMaxEntries;
}  // namespace

void FolderCompaction::Replace(const std::string& name, const std::string& bytes, const std::string& backup) {
  try {
    console::ReplaceFile(files_, name, std::vector<uint8_t>(bytes.begin(), bytes.end()), backup, kSite);
  } catch (const console::ErrorStop& stop) {
    throw ToolError(folder_.Shown(name) + ": " + stop.message());
  }
}

bool FolderCompaction::JournalExists() {
  const int mode = files_.ModeOf(kCompactJournal);
  if (mode >= 0) return true;
  if (mode == -ENOENT) return false;
  folder_.Fail(kCompactJournal, -mode);
}

Recovery FolderCompaction::Recover() {
  // New files of a run cut short before their rename; ours while we hold
  // the lock.
  for (const char* name :
       {kCompactJournal, editor::kNotesFile, editor::kVerbListFile, kNotesBackup, editor::ExitPass::kBackupFile})
    files_.Unlink(std::string(name) + ".new");
  if (!JournalExists()) return Recovery::kNone;
  const auto journal = CompactJournal::Decode(folder_.ReadWhole(kCompactJournal));
  if (!journal)
    throw ToolError(folder_.Shown(kCompactJournal) + ": not a journal of verbtool compact; nothing changed");
  const std::string notes = folder_.ReadWhole(editor::kNotesFile);
  if (journal->DescribesNotes(notes)) {
    // The notes were replaced: the verb list that goes with them follows,
    // in place of the old one only; a list changed since is left alone.
    const std::string list = folder_.ReadWhole(editor::kVerbListFile);
    if (list != journal->verb_list) {
      if (!journal->DescribesOldList(list))
        throw ToolError(folder_.Shown(editor::kVerbListFile) + " changed after an interrupted compact: it is " +
                        "neither the old nor the new verb list that " + folder_.Shown(kCompactJournal) +
                        " names; nothing changed (see verbtool(1), COMPACT AND A CRASH)");
      Replace(editor::kVerbListFile, journal->verb_list, editor::ExitPass::kBackupFile);
    }
    files_.Unlink(kCompactJournal);
    files_.SyncFolder();
    return Recovery::kFinished;
  }
  if (journal->DescribesOldNotes(notes)) {
    // Stopped before the notes were replaced: the old pair stands.
    files_.Unlink(kCompactJournal);
    files_.SyncFolder();
    return Recovery::kUndone;
  }
  throw ToolError(folder_.Shown(editor::kNotesFile) + " changed after an interrupted compact: it is neither the old " +
                  "nor the new notes file that " + folder_.Shown(kCompactJournal) +
                  " names; nothing changed (see verbtool(1), COMPACT AND A CRASH)");
}

CompactResult FolderCompaction::Run(bool notes) {
  CompactResult result;
  result.recovery = Recover();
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
      Replace(editor::kVerbListFile, result.list.bytes, editor::ExitPass::kBackupFile);
      result.list_written = true;
    }
    return result;
  }

  const std::string old_notes = folder_.ReadWhole(editor::kNotesFile);
  DataImage image = DataImage::FromFiles(result.list.bytes, "");
  CompactedNotes compacted = CompactNotes(image.entries, old_notes);
  image.entries = std::move(compacted.entries);
  const std::string new_list = image.VerbListBytes();
  result.notes_before = old_notes.size();
  result.notes_after = compacted.notes.size();
  result.list.changed = new_list != list_bytes;
  if (compacted.notes == old_notes) {
    if (result.list.changed) {
      Replace(editor::kVerbListFile, new_list, editor::ExitPass::kBackupFile);
      result.list_written = true;
    }
    return result;
  }

  // The journal decides the new pair before either file is touched; see
  // Recover for what the next run makes of each step.
  CompactJournal journal;
  journal.old_list_size = list_bytes.size();
  journal.old_list_checksum = FileChecksum(list_bytes);
  journal.old_notes_size = old_notes.size();
  journal.old_notes_checksum = FileChecksum(old_notes);
  journal.notes_size = compacted.notes.size();
  journal.notes_checksum = FileChecksum(compacted.notes);
  journal.verb_list = new_list;
  Replace(kCompactJournal, journal.Encode(), "");
  try {
    Replace(editor::kNotesFile, compacted.notes, kNotesBackup);
  } catch (const ToolError&) {
    files_.Unlink(kCompactJournal);  // the notes file is as it was: so is the pair
    files_.SyncFolder();
    throw;
  }
  result.notes_written = true;
  try {
    Replace(editor::kVerbListFile, new_list, editor::ExitPass::kBackupFile);
  } catch (const ToolError& error) {
    throw ToolError(std::string(error.what()) + " (the notes file is compacted already: run compact again to " +
                    "finish, before the editor opens the folder)");
  }
  result.list_written = true;
  files_.Unlink(kCompactJournal);
  files_.SyncFolder();
  return result;
}

}  // namespace tools
