#pragma once
// Both data files replaced as one: whatever fails on the way, a kill or a
// power cut included, the folder ends with the old pair or the new one.  A
// journal beside the verb list decides the new pair before either file is
// touched; the next writer (import, compact) reads it first and finishes or
// undoes the work, and the editor does not open a folder that holds one.
// The files that verbtool makes for itself (the journal, temporaries,
// backups) are made new and never opened through a symbolic link; the data
// files are written through their links, as the editor does.  The caller
// holds the lock (DataFolder::LockForWriting).
#include <sys/types.h>

#include <optional>
#include <string>

#include "tools/model/compact_journal.h"
#include "tools/model/data_folder.h"
#include "tools/model/tool_error.h"

namespace console {
class HostFiles;
}

namespace tools {

inline constexpr const char* kListBackup = "verblist.vrb.bak";
inline constexpr const char* kNotesBackup = "Verbnote.vrb.bak";

enum class Recovery {
  kNone,      // no writer was interrupted
  kFinished,  // the new pair was decided: the verb list now goes with the new notes
  kUndone,    // the notes were not replaced yet: the old pair stands
};

struct Recovered {
  Recovery recovery = Recovery::kNone;
  JournalWriter writer = JournalWriter::kCompact;  // who was interrupted
};

// A line on what the end of an interrupted writer's work did; "" for none.
std::string DescribeRecovery(const Recovered& recovered, const DataFolder& folder);

// The data files as they are; nullopt for one that is missing.
struct FilePair {
  std::optional<std::string> list;
  std::optional<std::string> notes;
};

class PairWriter {
 public:
  PairWriter(console::HostFiles& files, DataFolder& folder) : files_(files), folder_(folder) {}

  // Removes what a writer cut short left behind (its temporaries; a backup
  // that stayed a second name of the live file gets the older one back)
  // and ends the work that a journal names.  Throws ToolError, also when
  // the files fit neither pair the journal names (which then stays).
  Recovered Recover();

  FilePair ReadPair();

  // `next` in place of `now` (what ReadPair gave), through symbolic links;
  // a file that was there is kept as its .bak.  Throws ToolError; once the
  // notes file may have been replaced, the journal stays for the next
  // writer and the message says so.
  void Replace(const FilePair& now, const std::string& list, const std::string& notes, JournalWriter writer);

  // The same into a folder that holds neither file; a name that appears
  // meanwhile is never replaced ("file exists").
  void Create(const std::string& list, const std::string& notes);

  // One file replaced alone (a compact of the verb list only), kept as
  // `backup`.  Throws ToolError.
  void ReplaceOne(const std::string& name, const std::string& bytes, const std::string& backup);

 private:
  // Where the journal goes: beside the file the verb list really is, so
  // that an editor opened on either folder finds it.
  std::string JournalName();
  void RemoveLeftover(const std::string& name);
  Recovery Finish(const std::string& journal_name, const CompactJournal& journal);
  // A new file of ours, synced; removed again on a failure.
  void WriteNew(const std::string& name, const std::string& bytes, mode_t mode);
  void WriteJournal(const std::string& name, const CompactJournal& journal);
  void RemoveJournal(const std::string& name);
  void SyncFolderOf(const std::string& name);
  void PlaceNew(const std::string& name, const std::string& bytes);
  // After a failure that stopped before the verb list: the journal goes
  // where the notes file is still the old one, and stays otherwise.
  [[noreturn]] void Abandon(const std::string& journal_name, const CompactJournal& journal, const ToolError& error);

  console::HostFiles& files_;
  DataFolder& folder_;
};

}  // namespace tools
