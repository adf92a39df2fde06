/*
 * Merges two pairs of verb list and notes that grew from a common base and writes the outcome as
 * one pair, or shows again the conflicts an earlier merge kept. RunMerge locks the output folder,
 * lets recovery finish, reads the three folders, merges them in memory with MergePairs, then
 * writes the pair, the conflicts file and the report in that order. The exit status follows the
 * number of real conflicts, so kept edits of deleted entries are reported but still count as
 * success.
 */
#include "tools/commands/merge_command.h"

#include <ostream>

#include "console/host_files.h"
#include "editor/data_files.h"
#include "tools/commands/merge_report.h"
#include "tools/model/data_folder.h"
#include "tools/model/keyed_entries.h"
#include "tools/model/pair_layout.h"
#include "tools/model/pair_writer.h"
#include "tools/model/tool_error.h"

namespace tools {
namespace {

DataImage ReadFolder(const std::string& folder) {
  console::HostFiles files(folder);
  DataFolder data(files, folder);
  return data.Read();
}

}  // namespace

void CheckEntryCount(std::size_t entries, const std::string& what) {
  const auto most = static_cast<std::size_t>(editor::DataFiles::kMaxEntries);
  // A count equal to the limit passes. RunMerge calls this before Create or Replace, so the merged
  // pair has not been written when it throws.
  if (entries > most)
    throw ToolError(what + ": " + std::to_string(entries) + " entries, more than the " + std::to_string(most) +
                    " the editor takes; nothing written");
}

PairMerge MergePairs(const DataImage& base, const DataImage& ours, const DataImage& theirs) {
  EntryMergeResult merged = MergeEntries(KeyEntries(base), KeyEntries(ours), KeyEntries(theirs));
  PairMerge result;
  result.image = LayOutPair(merged.entries, ours.notes).image;
  result.conflicts = std::move(merged.conflicts);
  return result;
}

int RunMerge(const std::string& base, const std::string& ours, const std::string& theirs, std::string out_folder,
             const Cp437Codec& codec, std::ostream& out, std::ostream& err) {
  if (out_folder.empty()) out_folder = ours;
  // The lock first: OUT is usually OURS, which must not change between
  // its reading and the write.
  console::HostFiles files(out_folder);
  DataFolder folder(files, out_folder);
  folder.LockForWriting();
  PairWriter writer(files, folder);
  // Recovery comes before the three reads, so that with OUT the same folder as OURS the merge
  // starts from the pair as recovery leaves it.
  const std::string recovered = DescribeRecovery(writer.Recover(), folder);
  if (!recovered.empty()) err << kProgram << ": " << recovered;

  const PairMerge merged = MergePairs(ReadFolder(base), ReadFolder(ours), ReadFolder(theirs));
  CheckEntryCount(merged.image.entries.size(), "the merge");
  const std::string list = merged.image.VerbListBytes();
  // Neither file there means a new pair. An absent optional compares unequal to a string, so a
  // folder with just one of the two files goes to Replace. When both files already hold the merged
  // bytes, no pair is written.
  const FilePair now = writer.ReadPair();
  if (!now.list && !now.notes) writer.Create(list, merged.image.notes);
  else if (now.list != list || now.notes != merged.image.notes)
    writer.Replace(now, list, merged.image.notes, JournalWriter::kMerge);
  // Called for a clean merge too, because it then removes the conflicts file of an earlier one.
  KeepConflicts(out_folder, merged.conflicts, codec);

  out << ConflictLines(merged.conflicts, codec);
  const std::size_t conflicts = ConflictCount(merged.conflicts);
  // The list holds both kinds. With 3 items of which 2 are conflicts, the line reads "2 conflicts
  // (ours kept), 1 edit of an entry deleted on the other side kept".
  const std::size_t kept = merged.conflicts.size() - conflicts;
  if (conflicts > 0) out << conflicts << (conflicts == 1 ? " conflict (ours kept)" : " conflicts (ours kept)");
  if (conflicts > 0 && kept > 0) out << ", ";
  if (kept > 0)
    out << kept << (kept == 1 ? " edit of an entry deleted on the other side kept"
                              : " edits of entries deleted on the other side kept");
  if (!merged.conflicts.empty()) out << "; listed in " << folder.Shown(kConflictsFile) << "\n";
  if (!out.flush()) throw ToolError("write error on standard output");
  return conflicts == 0 ? kExitOk : kExitFindings;
}

int RunConflicts(const std::string& folder, std::ostream& out) {
  console::HostFiles files(folder);
  DataFolder data(files, folder);
  const std::optional<std::string> text = data.ReadIfThere(kConflictsFile);
  // No file is the normal state after a clean merge, so it counts as success.
  if (!text) {
    out << "no conflicts kept in " << data.ShownFolder() << "\n";
    if (!out.flush()) throw ToolError("write error on standard output");
    return kExitOk;
  }
  const KeptReport report = ConflictLinesOfFile(*text, data.Shown(kConflictsFile));
  out << report.lines;
  if (!out.flush()) throw ToolError("write error on standard output");
  return report.conflicts > 0 ? kExitFindings : kExitOk;
}

}  // namespace tools
