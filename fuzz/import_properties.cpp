/*
 * Holds the checks behind the fuzz targets that import and export data files. CheckImport reads an
 * input twice, in this process through ReadAndBuild and again through a run of verbtool, and
 * requires both to agree: on a refusal CheckRefusal compares the messages, otherwise the files
 * written must equal the image built here. Accepted data then goes to CheckRoundTrip, which
 * exports a folder, imports the export into a second one and exports that again. Both entry points
 * share the one work folder, under different names, so the folder being exported is never the one
 * imported into.
 */
#include "fuzz/import_properties.h"

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "editor/verb_record.h"
#include "fuzz/tool_probe.h"
#include "fuzz/work_folder.h"
#include "tools/formats/export_formats.h"

namespace fuzzing {
namespace {

// Must change together with the tool's own limit, since CheckRefusal works out the exact number of
// error lines from it.
constexpr std::size_t kMostIssuesShown = 50;  // as verbtool shows them

// Made on the first call and kept for the whole process, so that later inputs reuse it.
const WorkFolder& Work() {
  static const WorkFolder work;
  return work;
}

// The control characters an export may hold besides line feeds: the tabs
// between the fields of TSV, the carriage returns of CSV's line ends.  Every
// format that import reads must be listed, so that a new one is fuzzed too.
std::string_view ControlsOf(std::string_view format) {
  if (format == "tsv") return "\t";
  if (format == "json") return "";
  if (format == "csv") return "\r";
  // PropertyFailed must not return: no value is returned after it.
  PropertyFailed("import reads the format \"" + std::string(format) +
                 "\", which the fuzz targets do not know: add it to ControlsOf in fuzz/import_properties.cpp");
}

// The fields an issue may name: the columns and the sections of a file.
bool KnownField(const std::string& field) {
  // Built once, on the first call. The empty name lets an issue belong to no field at all.
  static const std::set<std::string> known = [] {
    std::set<std::string> names(tools::kColumnNames.begin(), tools::kColumnNames.end());
    names.insert({"", "notes", "tail", "format", "entries"});
    return names;
  }();
  return known.count(field) != 0;
}

void CheckIssues(std::string_view input, const tools::ImportDocument& document) {
  // Line ends as the most generous reader counts them: CR LF, LF, a lone CR.
  std::size_t lines = 1;
  for (std::size_t i = 0; i < input.size(); ++i)
    if (input[i] == '\n' || (input[i] == '\r' && (i + 1 == input.size() || input[i + 1] != '\n'))) ++lines;
  for (const auto& issue : document.issues) {
    const std::string where = "issue on line " + std::to_string(issue.line) + " (" + issue.field + "): " + issue.message;
    Require(issue.line >= 1 && issue.line <= lines,
            where + ": the line is not one of the input's " + std::to_string(lines));
    Require(KnownField(issue.field), where + ": names no field of the format");
    Require(!issue.message.empty(), where + ": says nothing");
    if (const auto raw = RawBytesIn(issue.message)) Require(false, where + ": " + *raw);
  }
}

// "verbtool: FILE:LINE: ..." with LINE a number from 1; returns LINE or 0.
std::size_t IssueLine(std::string_view line, const std::string& file) {
  const std::string prefix = "verbtool: " + file + ":";
  if (line.substr(0, prefix.size()) != prefix) return 0;
  line.remove_prefix(prefix.size());
  std::size_t number = 0;
  std::size_t digits = 0;
  // The limit of 12 digits keeps the sum far from overflow in 64 bits; a longer number fails the
  // test for ": " below and gives 0.
  while (digits < line.size() && digits < 12 && line[digits] >= '0' && line[digits] <= '9')
    number = number * 10 + static_cast<std::size_t>(line[digits++] - '0');
  if (digits == 0 || line.substr(digits, 2) != ": " || line.size() <= digits + 2) return 0;
  return number;
}

// `document` must be this process's reading of the same input, with at least one issue, and
// `folder` must have been empty before the run.
void CheckRefusal(const ToolRun& run, const std::string& file, const std::string& folder,
                  const tools::ImportDocument& document) {
  Require(run.status == 1, "a refused import exits with status 1", &run);
  Require(run.out.empty(), "a refused import writes nothing to standard output", &run);
  Require(WorkFolder::Names(folder).empty(), "a refused import leaves the data folder empty", &run);
  if (const auto raw = RawBytesIn(run.err)) Require(false, "error messages: " + *raw, &run);
  const auto lines = SplitLines(run.err);
  const std::size_t shown = std::min(document.issues.size(), kMostIssuesShown);
  const bool more = document.issues.size() > kMostIssuesShown;
  // With 53 issues: 50 issue lines, one for the 3 not shown and the closing line, 52 in all. This
  // comes before the lines are indexed below, which relies on the count.
  Require(lines.size() == shown + (more ? 1 : 0) + 1, "one line per issue, then \"nothing written\"", &run);
  std::size_t previous = 0;
  for (std::size_t i = 0; i < shown; ++i) {
    const std::size_t number = IssueLine(lines[i], file);
    Require(number >= 1, "error line " + std::to_string(i + 1) + " has the form FILE:LINE: FIELD: message", &run);
    // Equal numbers pass, as one line of input may have several issues.
    Require(number >= previous, "errors in line order", &run);
    previous = number;
  }
  if (more)
    Require(lines[shown] == "verbtool: " + file + ": " + std::to_string(document.issues.size() - shown) +
                                " more errors not shown",
            "the count of errors not shown", &run);
  Require(lines.back() == "verbtool: nothing written", "the last line says nothing was written", &run);
}

// The bytes of note text the entries show in all.
std::size_t ShownNoteBytes(const tools::DataImage& image) {
  // Windows may overlap, and each counts in full: three entries showing the same 400 bytes add
  // 1200, so the total can be far larger than the notes file. Lengths of zero or less are left
  // out; cast to std::size_t, a negative one would become huge.
  std::size_t total = 0;
  for (const auto& entry : image.entries)
    if (tools::DataImage::WindowLoads(entry.NoteStart, image.notes.size()) && entry.NoteLength > 0)
      total += static_cast<std::size_t>(entry.NoteLength);
  return total;
}

// Reads `input`, builds its image and checks the issues and the sizes.
tools::DataImage ReadAndBuild(std::string_view input, const tools::ExportFormat& reader,
                              tools::ImportDocument& document) {
  static const tools::Cp437Codec codec;
  document = reader.read(input, codec, {});
  const tools::DataImage image = tools::BuildImage(document);
  CheckIssues(input, document);
  // Bounds on growth, for accepted input only: 30 bytes may give at most 31 bytes of notes and 11
  // entries.
  if (document.issues.empty()) {
    Require(image.notes.size() <= input.size() + 1, "the notes file is at most one byte longer than the input");
    Require(image.entries.size() <= input.size() / 3 + 1, "at most one entry for every three bytes of input");
  }
  return image;
}

}  // namespace

DataFiles ReadDataFiles(const std::string& folder, const std::string& context) {
  // Whole vectors are compared, so these names must stand in the order in which WorkFolder::Names
  // gives them.
  const std::vector<std::string> expected = {editor::kNotesFile, editor::kVerbListFile};
  const auto names = WorkFolder::Names(folder);
  if (names != expected) {
    std::string listed;
    for (const auto& name : names) listed += " " + name;
    PropertyFailed(context + ": the data folder holds exactly the two data files, not:" + listed);
  }
  return {WorkFolder::Read(folder + "/" + editor::kVerbListFile), WorkFolder::Read(folder + "/" + editor::kNotesFile)};
}

const std::vector<std::string_view>& ImportableFormats() {
  static const std::vector<std::string_view> names = [] {
    std::vector<std::string_view> found;
    for (const auto& format : tools::ExportFormats()) {
      // A format that loses data could not pass the byte for byte comparison of CheckRoundTrip.
      if (format.read == nullptr || !format.lossless) continue;
      ControlsOf(format.name);  // every one must be known here
      found.push_back(format.name);
    }
    return found;
  }();
  return names;
}

// What an import that wrote `entries` entries from `file` says: its one
// summary line, and nothing else; notes that differed from the notes file
// at their windows are counted as edits.
std::string ImportSummary(const std::string& file, std::size_t entries, std::size_t note_edits = 0) {
  // One entry and two edits give "verbtool: FILE: 1 entry written, 2 notes taken as edits".
  std::string line = "verbtool: " + file + ": " + std::to_string(entries) + (entries == 1 ? " entry" : " entries") +
                     " written";
  if (note_edits > 0) {
    line += ", ";
    line += std::to_string(note_edits);
    line += note_edits == 1 ? " note taken as an edit" : " notes taken as edits";
  }
  return line + "\n";
}

void CheckRoundTrip(const std::string& folder, const DataFiles& files, std::string_view format) {
  // An export writes out the note of each entry, so overlapping windows can make it huge from
  // small files; such data is passed over without a check.
  if (ShownNoteBytes(tools::DataImage::FromFiles(files.verb_list, files.notes)) > kRoundTripBudget) return;
  const tools::ExportFormat* writer = tools::FindExportFormat(format);
  const std::string name(format);
  Require(writer != nullptr && writer->read != nullptr, "import reads the format " + name);
  const auto first = RunVerbtool({"-C", folder, "export", "--format=" + name, "--layout=dump"});
  Require(first.status == 0 && first.err.empty(), "export as " + name + " succeeds", &first);
  if (const auto raw = RawBytesIn(first.out, ControlsOf(name)))
    Require(false, "the " + name + " export is text: " + *raw, &first);
  // Told apart by the text alone, without the help of a file name.
  Require(&tools::ImportFormatOf("", first.out) == writer, "import reads the " + name + " export as " + name, &first);

  const std::string file = Work().path() + "/export." + name;
  WorkFolder::Write(file, first.out);
  const std::string copy = Work().Fresh("copy");
  const auto imported = RunVerbtool({"-C", copy, "import", file});
  const std::size_t entries = tools::DataImage::FromFiles(files.verb_list, files.notes).entries.size();
  // ImportSummary is called without note edits: an export read back unchanged must not have any
  // note counted as edited.
  Require(imported.status == 0 && imported.err == ImportSummary(file, entries) && imported.out.empty(),
          "the " + name + " export imports again", &imported);
  const DataFiles again = ReadDataFiles(copy, "import of the " + name + " export");
  Require(again.verb_list == files.verb_list, "the " + name + " export gives back the verb list byte for byte",
          &first);
  Require(again.notes == files.notes, "the " + name + " export gives back the notes file byte for byte", &first);

  // Compares the texts as well, after the files: the same data must export to the same bytes from
  // another folder.
  const auto second = RunVerbtool({"-C", copy, "export", "--format=" + name, "--layout=dump"});
  Require(second.status == 0 && second.out == first.out,
          "the " + name + " export of the imported export equals the first export", &second);
}

// Returns false when the input is not a dump in `format`, which tells the fuzz target to turn it
// away, and true once the checks have passed, for a refused input too.
bool CheckImport(std::string_view input, std::string_view format) {
  ImportableFormats();  // stops at once on a format these checks do not know
  const std::string file = Work().path() + "/in." + std::string(format);
  // Takes only the name and the bytes, so an input turned away below costs neither a file nor a
  // run of the tool.
  const tools::ExportFormat& reader = tools::ImportFormatOf(file, input);
  // The entries layouts are not dumps: these properties are the dump's.
  if (reader.name != format || reader.layout == "entries") return false;
  tools::ImportDocument document;
  const tools::DataImage image = ReadAndBuild(input, reader, document);

  WorkFolder::Write(file, std::string(input));
  const std::string folder = Work().Fresh("data");
  const auto run = RunVerbtool({"-C", folder, "import", file});
  if (!document.issues.empty()) {
    CheckRefusal(run, file, folder, document);
    return true;
  }
  // The edits counted by the reader in this process must appear in the tool's summary too.
  Require(run.status == 0 && run.err == ImportSummary(file, image.entries.size(), document.note_edits) && run.out.empty(),
          "an input without issues imports", &run);
  const DataFiles files = ReadDataFiles(folder, "import");
  Require(files.verb_list == image.VerbListBytes() && files.notes == image.notes,
          "the import writes the files the input describes", &run);
  CheckRoundTrip(folder, files, format);
  return true;
}

}  // namespace fuzzing
