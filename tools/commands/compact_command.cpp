/*
 * Compacts a folder's verb list, and the notes file when asked, then reports the outcome. The lock
 * comes before the compaction, and the report is written only once Run has returned.
 */
#include "tools/commands/compact_command.h"

#include <ostream>

#include "console/host_files.h"
#include "editor/verb_record.h"
#include "tools/commands/folder_compaction.h"
#include "tools/model/data_folder.h"
#include "tools/model/tool_error.h"

namespace tools {

int RunCompact(const std::string& folder, bool notes, std::ostream& out) {
  console::HostFiles files(folder);
  DataFolder data(files, folder);
  data.LockForWriting();
  const CompactResult result = FolderCompaction(files, data).Run(notes);
  out << DescribeRecovery(result.recovered, data);
  out << data.Shown(editor::kVerbListFile) << ": " << result.list.sorted << " entries sorted, " << result.list.cut
      << " marked deleted cut" << (result.list_written ? "" : "; nothing to change") << "\n";
  if (result.notes)
    out << data.Shown(editor::kNotesFile) << ": " << result.notes_before << " bytes, "
        << (result.notes_written ? "now " + std::to_string(result.notes_after) : std::string("all shown; nothing to change"))
        << "\n";
  // Flushing brings a write error to light before the exit status is chosen. The files have been
  // dealt with by then, so this throw undoes nothing.
  if (!out.flush()) throw ToolError("write error on standard output");
  return kExitOk;
}

}  // namespace tools
