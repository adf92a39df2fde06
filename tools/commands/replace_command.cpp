/*
 * Replaces a pattern in one field of the chosen entries, or only lists what would change.
 * RunReplace reads the pair, has PlanReplace work out every change in memory, and writes only when
 * the plan has changes and no errors. The change list goes to `out`; recovery messages, errors and
 * the summary go to `err`. A real run locks, recovers and reads in that order and keeps the pair
 * as read for the final Replace.
 */
#include "tools/commands/replace_command.h"

#include <ostream>

#include "console/host_files.h"
#include "editor/data_files.h"
#include "tools/model/data_folder.h"
#include "tools/model/escaped_text.h"
#include "tools/model/pair_writer.h"
#include "tools/model/tool_error.h"

namespace tools {
namespace {

constexpr std::size_t kMostErrorsShown = 50;

// One change as two lines under its entry: the texts with the escapes of
// the TSV form, so that no control byte reaches the terminal and a final
// blank shows.
void ShowChange(const ReplaceChange& change, const char* field, const Cp437Codec& codec, std::ostream& out) {
  // The number and the verb are those from before the change, so in a verb replacement the heading
  // still shows the old verb.
  out << change.entry << " " << EncodeTsvText(change.verb, codec, TrailingBlanks::kEscape) << " (" << field << ")\n"
      << "  - " << EncodeTsvText(change.old_text, codec, TrailingBlanks::kEscape) << "\n"
      << "  + " << EncodeTsvText(change.new_text, codec, TrailingBlanks::kEscape) << "\n";
}

std::string Entries(std::size_t count) { return std::to_string(count) + (count == 1 ? " entry" : " entries"); }

}  // namespace

std::optional<ReplaceField> ReplaceFieldNamed(const std::string& name) {
  if (name == "verb") return ReplaceField::kVerb;
  if (name == "definition") return ReplaceField::kDefinition;
  if (name == "note") return ReplaceField::kNote;
  return std::nullopt;
}

int RunReplace(const std::string& folder, const ReplaceQuery& query, const Cp437Codec& codec, std::ostream& out,
               std::ostream& err) {
  // Filters and pattern are built before the folder is opened, so a pattern that does not compile
  // throws before any lock is taken or recovery run.
  const EntryFilters filters = EntryFilters::From(query);
  const ReplacePattern pattern(query.pattern, query.replacement, query.ignore_case, query.first);
  const char* field = query.field == ReplaceField::kVerb         ? "verb"
                      : query.field == ReplaceField::kDefinition ? "definition"
                                                                 : "note";
  console::HostFiles files(folder);
  DataFolder data(files, folder);
  // A dry run reads as find does, without the lock; a real one holds it
  // from reading the pair to writing the new one.
  std::optional<PairWriter> writer;
  // Filled only in a real run: the files as read under the lock, handed to Replace as the old
  // pair. A dry run leaves it empty and `writer` unset.
  FilePair now;
  DataImage before;
  if (query.dry_run) {
    before = data.Read();
  } else {
    data.LockForWriting();
    writer.emplace(files, data);
    const std::string recovered = DescribeRecovery(writer->Recover(), data);
    if (!recovered.empty()) err << kProgram << ": " << recovered;
    now = writer->ReadPair();
    // Both files must exist. Unlike a merge, a replacement has no case that creates a pair.
    if (!now.list) throw ToolError(data.Shown(editor::kVerbListFile) + ": No such file or directory");
    if (!now.notes) throw ToolError(data.Shown(editor::kNotesFile) + ": No such file or directory");
    before = DataImage::FromFiles(*now.list, *now.notes);
  }

  const ReplacePlan plan = PlanReplace(before, filters, pattern, query.field, codec);
  if (!plan.errors.empty()) {
    std::size_t shown = 0;
    for (const auto& error : plan.errors) {
      // With 53 errors the first 50 are printed; the 51st makes `shown` 51, so the line "3 more
      // errors not shown" follows and the loop ends. The cap limits only the printing: a single
      // error is enough to stop the write.
      if (++shown > kMostErrorsShown) {
        err << kProgram << ": " << plan.errors.size() - kMostErrorsShown << " more errors not shown\n";
        break;
      }
      err << kProgram << ": " << error << "\n";
    }
    err << kProgram << ": nothing written\n";
    return kExitTrouble;
  }
  if (query.dry_run)
    for (const auto& change : plan.changes) ShowChange(change, field, codec, out);
  // Flushed before Replace, so a failing standard output ends the run with the pair not yet
  // replaced.
  if (!out.flush()) throw ToolError("write error on standard output");

  std::string summary = Entries(plan.matched) + " matched, " + std::to_string(plan.changes.size());
  // An entry can match and still come out the same, so "3 entries matched, 0 changed; nothing
  // written" is possible.
  if (plan.matched == 0 || plan.changes.empty()) {
    summary += " changed; nothing written";
  } else if (query.dry_run) {
    summary += " would change; nothing written (--dry-run)";
  } else {
    // Reached only without --dry-run, which is when `writer` was set.
    writer->Replace(now, plan.image.VerbListBytes(), plan.image.notes, JournalWriter::kReplace);
    summary += " changed";
    if (plan.resorted) summary += ", the list sorted by verb again";
    summary += "; the old pair kept as ";
    summary += data.Shown(kListBackup);
    summary += " and ";
    summary += data.Shown(kNotesBackup);
  }
  err << kProgram << ": " << summary << "\n";
  // Matches decide the status, not changes: a replacement that leaves each matched text as it was
  // still returns kExitOk.
  return plan.matched > 0 ? kExitOk : kExitFindings;
}

}  // namespace tools
