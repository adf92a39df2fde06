#pragma once
// `verbtool compact` on a folder: the exit pass over the verb list, and
// with the notes the notes file cut to what the entries show, both files
// replaced the safe way (new file, sync, rename, a .bak of the old one).
// The caller holds the folder's lock.
#include <cstdint>
#include <string>
#include <vector>

#include "tools/commands/list_compaction.h"
#include "tools/model/data_folder.h"

namespace console {
class HostFiles;
}

namespace tools {

inline constexpr const char* kNotesBackup = "Verbnote.vrb.bak";

enum class Recovery {
  kNone,      // no compact was interrupted
  kFinished,  // the new pair was decided: the verb list now matches the new notes
  kUndone,    // the notes were not replaced yet: the old pair stands
};

struct CompactResult {
  Recovery recovery = Recovery::kNone;
  CompactedList list;
  bool notes = false;  // the notes file was compacted too
  uint64_t notes_before = 0;
  uint64_t notes_after = 0;
  bool list_written = false;
  bool notes_written = false;
};

class FolderCompaction {
 public:
  FolderCompaction(console::HostFiles& files, DataFolder& folder) : files_(files), folder_(folder) {}

  // Ends the work of a compact --notes that was interrupted, as its
  // journal says.  Throws ToolError when the files match neither the old
  // pair nor the new one (the journal is then left for the user).
  Recovery Recover();
  // Recovers first, then compacts.  Throws ToolError.
  CompactResult Run(bool notes);

 private:
  // console::ReplaceFile, its error stop turned into a ToolError.
  void Replace(const std::string& name, const std::string& bytes, const std::string& backup);
  bool JournalExists();

  console::HostFiles& files_;
  DataFolder& folder_;
};

}  // namespace tools
