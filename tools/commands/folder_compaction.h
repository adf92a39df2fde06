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
#include "tools/model/pair_writer.h"

namespace console {
class HostFiles;
}

namespace tools {

struct CompactResult {
  Recovered recovered;  // the work of an interrupted writer, ended first
  CompactedList list;
  bool notes = false;  // the notes file was compacted too
  uint64_t notes_before = 0;
  uint64_t notes_after = 0;
  bool list_written = false;
  bool notes_written = false;
};

class FolderCompaction {
 public:
  FolderCompaction(console::HostFiles& files, DataFolder& folder) : folder_(folder), writer_(files, folder) {}

  // Ends the work of an interrupted writer first (PairWriter::Recover),
  // then compacts.  Throws ToolError.
  CompactResult Run(bool notes);

 private:
  DataFolder& folder_;
  PairWriter writer_;
};

}  // namespace tools
