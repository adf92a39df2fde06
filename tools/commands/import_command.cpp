/*
 * Turns an import file into the folder's pair of data files, or changes the pair there by it. Both
 * commands read the whole input, pick a format and parse it into an ImportDocument, whose list of
 * issues decides whether the work goes on. A plain import builds a full image and hands it to
 * ImportInto; an update applies the document to the pair it reads from the folder. On either path
 * the lock comes first, then recovery, then reading or writing the pair, so the work starts from
 * what recovery left.
 */
#include "tools/commands/import_command.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <istream>
#include <iterator>
#include <vector>
#include <ostream>

#include "console/host_files.h"
#include "editor/data_files.h"
#include "tools/formats/export_formats.h"
#include "tools/model/entries_image.h"
#include "tools/model/entries_update.h"
#include "tools/model/data_folder.h"
#include "tools/model/import_builder.h"
#include "tools/model/pair_writer.h"
#include "tools/model/plain_file.h"
#include "tools/model/tool_error.h"

namespace tools {
namespace {

constexpr std::size_t kMostIssuesShown = 50;
// Taken from the editor's own constant, so that the two limits cannot drift apart.
constexpr std::size_t kMostEntries = editor::DataFiles::kMaxEntries;

// Import fills a new dictionary, so the folder it is to fill is made when
// it is missing, with the folders above it as `mkdir -p` makes them, each
// new one made durable in its parent.  Anything else in the way (a file, a
// link to nowhere, a folder that cannot be searched) is left for opening the
// folder to report with its real error.
void MakeMissingFolder(const std::string& folder) {
  std::string::size_type end = 0;
  while (end != std::string::npos) {
    // Searching from end + 1 passes over a leading slash and walks down from the top: a/b/c is
    // tried as a, a/b and a/b/c. The last round, with `end` at npos, takes the whole string.
    end = folder.find('/', end + 1);
    const std::string part = folder.substr(0, end);
    struct stat st {};
    // lstat does not follow links, so a link to nowhere counts as present and no mkdir is tried on
    // it.
    if (::lstat(part.c_str(), &st) == 0 || errno != ENOENT) continue;
    // EEXIST means that someone else made the folder after the lstat, which serves just as well.
    if (::mkdir(part.c_str(), 0777) != 0 && errno != EEXIST) throw ToolError(part + ": " + std::strerror(errno));
    const std::string::size_type slash = part.find_last_of('/');
    // The parent of "a" is ".", that of "/a" is "/", and that of "a/b" is "a".
    const std::string parent = slash == std::string::npos ? "." : slash == 0 ? "/" : part.substr(0, slash);
    const int fd = ::open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) throw ToolError(parent + ": " + std::strerror(errno));
    const int synced = ::fsync(fd);
    // close may overwrite errno, so fsync's error is saved first. EINVAL is let pass because fsync
    // gives it where folders cannot be synced at all.
    const int error = errno;
    ::close(fd);
    if (synced != 0 && error != EINVAL) throw ToolError(parent + ": " + std::strerror(error));
  }
}


// `shown` receives the name that later messages carry. For standard input, bad() tells a failed
// read from a plain end of input, which look alike to the iterators.
std::string ReadImport(const std::string& source, std::istream& in, std::string& shown) {
  shown = source;
  if (source != "-") return ReadPlainFile(source);
  shown = "(standard input)";
  std::string text(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>{});
  if (in.bad()) throw ToolError("standard input: read error");
  return text;
}

int ReportIssues(ImportDocument& document, const std::string& shown, std::ostream& err) {
  // A stable sort keeps the issues of one line in the order they were found.
  std::stable_sort(document.issues.begin(), document.issues.end(),
                   [](const ImportIssue& a, const ImportIssue& b) { return a.line < b.line; });
  std::size_t shown_issues = 0;
  for (const auto& issue : document.issues) {
    // With 53 issues, 50 are printed; the 51st round prints "3 more errors not shown" and stops.
    if (++shown_issues > kMostIssuesShown) {
      err << kProgram << ": " << shown << ": " << document.issues.size() - kMostIssuesShown
          << " more errors not shown\n";
      break;
    }
    err << kProgram << ": " << shown << ":" << issue.line << ": ";
    if (!issue.field.empty()) err << issue.field << ": ";
    err << issue.message << "\n";
  }
  err << kProgram << ": nothing written\n";
  return kExitFindings;
}

void ReportWarnings(const std::vector<ImportIssue>& warnings, const std::string& shown, std::ostream& err) {
  for (const auto& warning : warnings)
    err << kProgram << ": " << shown << ":" << warning.line << ": " << warning.field << ": warning: " << warning.message
        << "\n";
}

}  // namespace

int RunImport(const std::string& folder, const std::string& source, bool force, const Cp437Codec& codec,
              std::istream& in, std::ostream& err, const ImportSettings& settings) {
  std::string shown;
  const std::string text = ReadImport(source, in, shown);
  const ExportFormat& format = ImportFormatOf(source, text);
  const bool languages = !settings.lang.empty() || !settings.meta_lang.empty();
  // What is neither lossless nor of the entries layout counts as a lexicon and may take --pos; the
  // language options need LIFT itself. An option the format does not take stops the import instead
  // of being silently ignored.
  const bool lexicon = !format.lossless && format.layout != "entries";
  if ((!lexicon && (languages || !settings.parts_of_speech.empty())) || (languages && format.name != "lift"))
    throw ToolError(shown + ": read as " + std::string(format.name) + ", which takes no " +
                    (languages ? "--lang or --meta-lang" : "--pos") + " (" +
                    (languages ? "LIFT files do" : "LIFT and MDF files do") + ")");
  if (settings.map_text && format.layout != "entries")
    throw ToolError(shown + ": read as " + std::string(format.name) +
                    (format.layout.empty() ? "" : " " + std::string(format.layout)) +
                    "; --map-text is for the entries layout");
  ImportDocument document = format.read(text, codec, settings);
  std::vector<ImportIssue> warnings;
  const bool entries = format.layout == "entries";
  const DataImage image = entries ? BuildEntriesImage(document, warnings) : BuildImage(document);
  // Tested after the image is built but before the folder is made, so input with errors leaves no
  // new folder behind.
  if (!document.issues.empty()) return ReportIssues(document, shown, err);
  // The editor takes no more; it would hide the rest.
  if (image.entries.size() > kMostEntries)
    throw ToolError(shown + ": " + std::to_string(image.entries.size()) + " entries, more than the " +
                        std::to_string(kMostEntries) + " the editor takes; nothing written",
                    kExitFindings);
  MakeMissingFolder(folder);
  console::HostFiles files(folder);
  DataFolder data(files, folder);
  const std::string backups = ImportInto(files, data, image, force, err);
  // Every entry left out is named, however many.
  for (const auto& skip : document.skipped)
    err << kProgram << ": " << shown << ":" << skip.line << ": " << skip.field << ": skipped: " << skip.message << "\n";
  ReportWarnings(warnings, shown, err);
  std::string summary = document.summary;
  // A summary from the document stands by itself, except for the entries layout. There, or when it
  // is empty, the count leads: one entry with two warnings gives "1 entry written, 2 warnings",
  // followed by the document's summary if it has one.
  if (summary.empty() || entries) {
    const std::size_t count = image.entries.size();
    summary = std::to_string(count) + (count == 1 ? " entry" : " entries") + " written";
    if (entries) summary += ", " + std::to_string(warnings.size()) + (warnings.size() == 1 ? " warning" : " warnings");
    if (!document.summary.empty()) summary += ", " + document.summary;
  }
  if (document.note_edits > 0) {
    summary += ", ";
    summary += std::to_string(document.note_edits);
    summary += document.note_edits == 1 ? " note taken as an edit" : " notes taken as edits";
  }
  if (!backups.empty()) summary += "; the old pair kept as " + backups;
  err << kProgram << ": " << shown << ": " << summary << "\n";
  return kExitOk;
}

std::string ImportInto(console::HostFiles& files, DataFolder& folder, const DataImage& image, bool force,
                       std::ostream& err) {
  // Recovery may change the files, so it runs under the lock and before anything else touches the
  // pair.
  folder.LockForWriting();
  PairWriter writer(files, folder);
  const std::string recovered = DescribeRecovery(writer.Recover(), folder);
  if (!recovered.empty()) err << kProgram << ": " << recovered;
  if (!force) {
    writer.Create(image.VerbListBytes(), image.notes);
    return {};
  }
  // Read only after Recover, so this is the pair as recovery left it and not a half-finished one.
  const FilePair now = writer.ReadPair();
  writer.Replace(now, image.VerbListBytes(), image.notes, JournalWriter::kImport);
  std::string backups;
  // Only a file that was there has a backup to name. With both, the names are joined by " and ";
  // with the notes alone, theirs stands by itself.
  if (now.list) backups = folder.Shown(kListBackup);
  if (now.notes) backups += (backups.empty() ? "" : " and ") + folder.Shown(kNotesBackup);
  return backups;
}

}  // namespace tools

namespace tools {

int RunImportUpdate(const std::string& folder, const std::string& source, const Cp437Codec& codec, std::istream& in,
                    std::ostream& err, const ImportSettings& settings) {
  std::string shown;
  const std::string text = ReadImport(source, in, shown);
  const ExportFormat& format = ImportFormatOf(source, text);
  if (format.layout != "entries")
    throw ToolError(shown + ": read as " + std::string(format.name) +
                    (format.layout.empty() ? "" : " " + std::string(format.layout)) +
                    "; --update takes the entries layout (a header row of verb, flags, definition, note)");
  ImportDocument document = format.read(text, codec, settings);
  // Errors in the input itself end the run before the folder is opened, locked or recovered.
  if (!document.issues.empty()) return ReportIssues(document, shown, err);
  console::HostFiles files(folder);
  DataFolder data(files, folder);
  data.LockForWriting();
  PairWriter writer(files, data);
  const std::string recovered = DescribeRecovery(writer.Recover(), data);
  if (!recovered.empty()) err << kProgram << ": " << recovered;
  const FilePair now = writer.ReadPair();
  // Without a list there is nothing to update, and unlike a plain import this makes no folder.
  // Missing notes are allowed and count as empty.
  if (!now.list) throw ToolError(data.Shown(editor::kVerbListFile) + ": missing; --update changes a dictionary there is");
  const DataImage old = DataImage::FromFiles(*now.list, now.notes.value_or(""));
  EntriesUpdate update = UpdateEntries(old, document);
  // Tested a second time because UpdateEntries is given the document too, and some issues can show
  // only against the old entries.
  if (!document.issues.empty()) return ReportIssues(document, shown, err);
  // The limit applies to the updated dictionary, not to the file: a short file can still push a
  // nearly full list over it.
  if (update.image.entries.size() > kMostEntries)
    throw ToolError(shown + ": " + std::to_string(update.image.entries.size()) + " entries, more than the " +
                        std::to_string(kMostEntries) + " the editor takes; nothing written",
                    kExitFindings);
  // The lock has been held since before ReadPair, so no writer that takes it can have changed the
  // pair since `now` was read.
  writer.Replace(now, update.image.VerbListBytes(), update.image.notes, JournalWriter::kImport);
  ReportWarnings(update.warnings, shown, err);
  // The list was required above, so its backup is named without a test; the notes may have been
  // missing.
  std::string backups = data.Shown(kListBackup);
  if (now.notes) backups += " and " + data.Shown(kNotesBackup);
  err << kProgram << ": " << shown << ": " << update.changed << " changed, " << update.added << " added, "
      << update.left << " left as they were" << (document.summary.empty() ? "" : ", " + document.summary)
      << "; the old pair kept as " << backups << "\n";
  return kExitOk;
}

}  // namespace tools
