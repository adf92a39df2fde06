#include "tools/model/pair_writer.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <utility>
#include <cerrno>
#include <cstring>
#include <vector>

#include "console/error_stop.h"
#include "console/file_replace.h"
#include "console/host_files.h"
#include "editor/data_files.h"

namespace tools {
namespace {

constexpr console::Location kSite{0x7C00, 0x0001};  // verbtool's own: ReplaceFile wants one

// Our own files are made new and never opened through a symbolic link: a
// planted link cannot send our bytes anywhere.
constexpr int kOwnNew = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW;

// The folder part of `name` with its slash, "" for a name without one.
std::string FolderPrefix(const std::string& name) {
  const auto slash = name.rfind('/');
  return slash == std::string::npos ? "" : name.substr(0, slash + 1);
}

void AddOnce(std::vector<std::string>& names, const std::string& name) {
  if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
}

// What the new notes file is, in the message of a finished job.
const char* NewNotesWord(JournalWriter writer) {
  switch (writer) {
    case JournalWriter::kImport:
      return "imported ";
    case JournalWriter::kMerge:
      return "merged ";
    case JournalWriter::kReplace:
      return "edited ";
    case JournalWriter::kCompact:
      break;
  }
  return "compacted ";
}

}  // namespace

std::string DescribeRecovery(const Recovered& recovered, const DataFolder& folder) {
  const std::string interrupted = std::string("an interrupted ") + JournalWriterName(recovered.writer);
  if (recovered.recovery == Recovery::kFinished)
    return interrupted + " was finished: " + folder.Shown(editor::kVerbListFile) + " now matches the " +
           NewNotesWord(recovered.writer) + folder.Shown(editor::kNotesFile) + "\n";
  if (recovered.recovery == Recovery::kUndone)
    return interrupted + " was undone: it had not replaced " + folder.Shown(editor::kNotesFile) + "\n";
  return "";
}

std::string PairWriter::JournalName() {
  std::string list;
  if (const int rc = files_.ResolveLinks(editor::kVerbListFile, list); rc < 0) folder_.Fail(editor::kVerbListFile, -rc);
  return FolderPrefix(list) + kCompactJournal;
}

FilePair PairWriter::ReadPair() {
  FilePair pair;
  pair.list = folder_.ReadIfThere(editor::kVerbListFile);
  pair.notes = folder_.ReadIfThere(editor::kNotesFile);
  return pair;
}

void PairWriter::RemoveLeftover(const std::string& name) {
  // unlink removes a link itself, never what it points to.
  if (const int rc = files_.Unlink(name); rc < 0 && rc != -ENOENT) folder_.Fail(name, -rc);
}

Recovered PairWriter::Recover() {
  std::string list_target, notes_target;
  if (const int rc = files_.ResolveLinks(editor::kVerbListFile, list_target); rc < 0)
    folder_.Fail(editor::kVerbListFile, -rc);
  if (const int rc = files_.ResolveLinks(editor::kNotesFile, notes_target); rc < 0)
    folder_.Fail(editor::kNotesFile, -rc);
  std::vector<std::string> journals;
  AddOnce(journals, kCompactJournal);
  AddOnce(journals, FolderPrefix(list_target) + kCompactJournal);

  // Temporaries of a writer cut short (ours while we hold the lock).
  std::vector<std::string> leftovers;
  for (const std::string& name :
       {std::string(editor::kVerbListFile), std::string(editor::kNotesFile), list_target, notes_target,
        std::string(kListBackup), std::string(kNotesBackup)})
    AddOnce(leftovers, name + ".new");
  for (const std::string& journal : journals) AddOnce(leftovers, journal + ".new");
  for (const std::string& name : leftovers) RemoveLeftover(name);
  // A backup left as a second name of the live file gets the older one back.
  for (const auto& [file, backup] : {std::pair{editor::kVerbListFile, kListBackup}, {editor::kNotesFile, kNotesBackup}})
    if (const int rc = console::SettleBackup(files_, file, backup); rc < 0) folder_.Fail(backup, -rc);

  Recovered result;
  for (const std::string& journal_name : journals) {
    const int there = files_.Exists(journal_name);
    if (there < 0) folder_.Fail(journal_name, -there);
    if (there == 0) continue;
    const auto journal = CompactJournal::Decode(folder_.ReadOwn(journal_name));
    if (!journal)
      throw ToolError(folder_.Shown(journal_name) + ": not a journal of verbtool; nothing changed");
    result.writer = journal->writer;
    result.recovery = Finish(journal_name, *journal);
  }
  return result;
}

Recovery PairWriter::Finish(const std::string& journal_name, const CompactJournal& journal) {
  const std::string interrupted = std::string(" changed after an interrupted ") + JournalWriterName(journal.writer);
  const auto notes = folder_.ReadIfThere(editor::kNotesFile);
  if (journal.HoldsNewNotes(notes)) {
    // The notes were replaced: the verb list that goes with them follows,
    // in place of the old one only; a list changed since is left alone.
    const auto list = folder_.ReadIfThere(editor::kVerbListFile);
    if (list != journal.verb_list) {
      if (!journal.HoldsOldList(list))
        throw ToolError(folder_.Shown(editor::kVerbListFile) + interrupted + ": it is neither the old nor the " +
                        "new verb list that " + folder_.Shown(journal_name) +
                        " names; nothing changed (see verbtool(1), COMPACT AND A CRASH)");
      try {
        ReplaceOne(editor::kVerbListFile, journal.verb_list, kListBackup);
      } catch (const ToolError& error) {
        throw ToolError(std::string(error.what()) + "; " + folder_.Shown(journal_name) +
                        " stays: the next verbtool compact finishes the job");
      }
    }
    RemoveJournal(journal_name);
    return Recovery::kFinished;
  }
  if (journal.HoldsOldNotes(notes)) {
    // Stopped before the notes were replaced: the old pair stands.
    RemoveJournal(journal_name);
    return Recovery::kUndone;
  }
  throw ToolError(folder_.Shown(editor::kNotesFile) + interrupted + ": it is neither the old nor the new notes " +
                  "file that " + folder_.Shown(journal_name) +
                  " names; nothing changed (see verbtool(1), COMPACT AND A CRASH)");
}

void PairWriter::SyncFolderOf(const std::string& name) {
  // Until its folder is synced a rename or a removal may still be lost.
  if (const int rc = files_.SyncFolderOf(name); rc < 0)
    throw ToolError(folder_.Shown(name) + ": " + std::strerror(-rc) + " (syncing the folder that holds it)");
}

void PairWriter::WriteNew(const std::string& name, const std::string& bytes, mode_t mode) {
  const int fd = files_.Open(name, kOwnNew, mode);
  if (fd < 0) folder_.Fail(name, -fd);
  int error = 0;
  if (!bytes.empty()) {
    const ssize_t n = files_.WriteAt(fd, bytes.data(), bytes.size(), 0);
    if (n < 0) error = static_cast<int>(-n);
    else if (static_cast<std::size_t>(n) < bytes.size()) error = ENOSPC;  // a full disk stores only part
  }
  if (error == 0) {
    if (const int rc = files_.Sync(fd); rc < 0) error = -rc;
  }
  if (const int rc = files_.Close(fd); rc < 0 && error == 0) error = -rc;
  if (error != 0) {
    files_.Unlink(name);
    folder_.Fail(name, error);
  }
}

void PairWriter::WriteJournal(const std::string& name, const CompactJournal& journal) {
  const std::string temporary = name + ".new";
  RemoveLeftover(temporary);
  WriteNew(temporary, journal.Encode(), 0644);
  // A rename replaces whatever has the name, a link included, and never
  // follows it.
  if (const int rc = files_.Rename(temporary, name); rc < 0) {
    files_.Unlink(temporary);
    folder_.Fail(name, -rc);
  }
  SyncFolderOf(name);
}

void PairWriter::RemoveJournal(const std::string& name) {
  if (const int rc = files_.Unlink(name); rc < 0)
    throw ToolError(folder_.Shown(name) + ": cannot be removed: " + std::strerror(-rc) +
                    " (the data files are complete; the editor does not open the folder while it is there)");
  SyncFolderOf(name);
}

void PairWriter::ReplaceOne(const std::string& name, const std::string& bytes, const std::string& backup) {
  try {
    console::ReplaceFile(files_, name, std::vector<uint8_t>(bytes.begin(), bytes.end()), backup, kSite);
  } catch (const console::ErrorStop& stop) {
    throw ToolError(folder_.Shown(name) + ": " + stop.message());
  }
}

void PairWriter::PlaceNew(const std::string& name, const std::string& bytes) {
  const std::string temporary = name + ".new";
  RemoveLeftover(temporary);
  WriteNew(temporary, bytes, 0666);
  // A hard link takes the name only while nothing has it.
  int rc = files_.Link(temporary, name);
  const bool linked = rc == 0;
  if (rc == -EPERM || rc == -EOPNOTSUPP || rc == -EMLINK) {  // no hard links here
    const int there = files_.Exists(name);
    rc = there < 0 ? there : there > 0 ? -EEXIST : files_.Rename(temporary, name);
  }
  if (rc < 0) {
    files_.Unlink(temporary);
    if (rc == -EEXIST) throw ToolError(folder_.Shown(name) + ": file exists (use --force to replace the data files)");
    folder_.Fail(name, -rc);
  }
  if (linked) {
    if (const int removed = files_.Unlink(temporary); removed < 0) folder_.Fail(temporary, -removed);
  }
  SyncFolderOf(name);
}

void PairWriter::Abandon(const std::string& journal_name, const CompactJournal& journal, const ToolError& error) {
  const int there = files_.Exists(journal_name);
  if (there == 0) throw error;  // never in place: nothing was touched
  bool replaced = true;
  try {
    replaced = journal.HoldsNewNotes(folder_.ReadIfThere(editor::kNotesFile));
  } catch (const ToolError&) {
    // Unknown: the journal stays, and the next writer looks again.
  }
  if (there > 0 && !replaced) {
    // The new notes never took the old ones' place: the old pair stands.
    if (files_.Unlink(journal_name) == 0 && files_.SyncFolderOf(journal_name) == 0) throw error;
  }
  throw ToolError(std::string(error.what()) + "; " + folder_.Shown(journal_name) +
                      " stays: the next verbtool compact finishes or undoes the job",
                  error.status());
}

void PairWriter::Replace(const FilePair& now, const std::string& list, const std::string& notes,
                         JournalWriter writer) {
  if (now.notes && *now.notes == notes) {
    // Only the list changes, in one rename: either order leaves a whole
    // pair, and a journal could not tell the new notes from the old.
    ReplaceOne(editor::kNotesFile, notes, kNotesBackup);
    ReplaceOne(editor::kVerbListFile, list, kListBackup);
    return;
  }
  CompactJournal journal;
  journal.writer = writer;
  if (now.list) journal.old_list = FileSummary::Of(*now.list);
  if (now.notes) journal.old_notes = FileSummary::Of(*now.notes);
  journal.notes = FileSummary::Of(notes);
  journal.verb_list = list;
  const std::string journal_name = JournalName();
  try {
    WriteJournal(journal_name, journal);
    ReplaceOne(editor::kNotesFile, notes, kNotesBackup);
  } catch (const ToolError& error) {
    Abandon(journal_name, journal, error);
  }
  try {
    ReplaceOne(editor::kVerbListFile, list, kListBackup);
  } catch (const ToolError& error) {
    throw ToolError(std::string(error.what()) + " (the notes file is replaced already; " +
                    folder_.Shown(journal_name) + " stays: the next verbtool compact finishes the job)");
  }
  RemoveJournal(journal_name);
}

void PairWriter::Create(const std::string& list, const std::string& notes) {
  for (const char* name : {editor::kNotesFile, editor::kVerbListFile}) {
    const int there = files_.Exists(name);
    if (there < 0) folder_.Fail(name, -there);
    if (there > 0) throw ToolError(folder_.Shown(name) + ": file exists (use --force to replace the data files)");
  }
  CompactJournal journal;
  journal.writer = JournalWriter::kImport;
  journal.notes = FileSummary::Of(notes);
  journal.verb_list = list;
  const std::string journal_name = kCompactJournal;
  try {
    WriteJournal(journal_name, journal);
    PlaceNew(editor::kNotesFile, notes);
  } catch (const ToolError& error) {
    Abandon(journal_name, journal, error);
  }
  try {
    PlaceNew(editor::kVerbListFile, list);
  } catch (const ToolError& error) {
    throw ToolError(std::string(error.what()) + " (the notes file is in place already; " +
                    folder_.Shown(journal_name) + " stays: the next verbtool compact finishes the job)");
  }
  RemoveJournal(journal_name);
}

}  // namespace tools
