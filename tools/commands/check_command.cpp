/*
 * Runs the entry checks over a folder's data files, then looks in the same folder for a compact
 * journal. The journal's notice is printed ahead of the findings, and either one is enough to turn
 * the exit status into kExitFindings.
 */
#include "tools/commands/check_command.h"

#include <optional>
#include <ostream>
#include <string>

#include "console/host_files.h"
#include "tools/commands/data_check.h"
#include "tools/model/compact_journal.h"
#include "tools/model/data_folder.h"
#include "tools/model/folder_source.h"
#include "tools/model/tool_error.h"

namespace tools {

int RunCheck(const std::string& folder, const Cp437Codec& codec, std::ostream& out) {
  console::HostFiles files(folder);
  DataFolder data(files, folder);
  const auto findings = CheckEntries(FolderSource(files, data), codec);
  bool interrupted = false;
  if (files.ModeOf(kCompactJournal) >= 0) {
    // Set before the journal is read, so one that cannot be read or decoded still counts.
    interrupted = true;
    // Named by the command that left it, where the journal says.
    std::optional<CompactJournal> journal;
    // A ToolError here leaves the journal empty, and the general wording below stands in for the
    // writer's name.
    try {
      journal = CompactJournal::Decode(data.ReadOwn(kCompactJournal));
    } catch (const ToolError&) {
    }
    out << data.Shown(kCompactJournal) << ": "
        << (journal ? std::string(journal->writer == JournalWriter::kImport ? "an " : "a ") +
                          JournalWriterName(journal->writer) + " was interrupted"
                    : std::string("verbtool was interrupted while it replaced the data files"))
        << "; run 'verbtool compact' to end it before the editor opens the folder\n";
  }
  for (const auto& finding : findings) out << "entry " << finding.entry << ": " << finding.message << "\n";
  if (!out.flush()) throw ToolError("write error on standard output");
  return findings.empty() && !interrupted ? kExitOk : kExitFindings;
}

}  // namespace tools
