#include "tools/commands/import_command.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <istream>
#include <iterator>
#include <ostream>

#include "console/host_files.h"
#include "editor/data_files.h"
#include "tools/formats/export_formats.h"
#include "tools/model/data_folder.h"
#include "tools/model/import_builder.h"
#include "tools/model/pair_writer.h"
#include "tools/model/tool_error.h"

namespace tools {
namespace {

constexpr std::size_t kMostIssuesShown = 50;
constexpr std::size_t kMostEntries = editor::DataFiles::kMaxEntries;

// The import file, read whole from its own path (not from the data folder).
std::string ReadInputFile(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) throw ToolError(path + ": " + std::strerror(errno));
  std::string bytes;
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0) {
      if (errno == EINTR) continue;
      const int error = errno;
      ::close(fd);
      throw ToolError(path + ": " + std::strerror(error));
    }
    if (n == 0) break;
    bytes.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return bytes;
}

}  // namespace

int RunImport(const std::string& folder, const std::string& source, bool force, const Cp437Codec& codec,
              std::istream& in, std::ostream& err, const ImportSettings& settings) {
  std::string text;
  std::string shown = source;
  if (source == "-") {
    shown = "(standard input)";
    text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (in.bad()) throw ToolError("standard input: read error");
  } else {
    text = ReadInputFile(source);
  }
  const ExportFormat& format = ImportFormatOf(source, text);
  const bool languages = !settings.lang.empty() || !settings.meta_lang.empty();
  if ((format.lossless && (languages || !settings.parts_of_speech.empty())) || (languages && format.name != "lift"))
    throw ToolError(shown + ": read as " + std::string(format.name) + ", which takes no " +
                    (languages ? "--lang or --meta-lang" : "--pos") + " (" +
                    (languages ? "LIFT files do" : "LIFT and MDF files do") + ")");
  ImportDocument document = format.read(text, codec, settings);
  const DataImage image = BuildImage(document);
  if (!document.issues.empty()) {
    std::stable_sort(document.issues.begin(), document.issues.end(),
                     [](const ImportIssue& a, const ImportIssue& b) { return a.line < b.line; });
    std::size_t shown_issues = 0;
    for (const auto& issue : document.issues) {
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
  // The editor takes no more; it would hide the rest.
  if (image.entries.size() > kMostEntries)
    throw ToolError(shown + ": " + std::to_string(image.entries.size()) + " entries, more than the " +
                        std::to_string(kMostEntries) + " the editor takes; nothing written",
                    kExitFindings);
  console::HostFiles files(folder);
  DataFolder data(files, folder);
  ImportInto(files, data, image, force, err);
  // Every entry left out is named, however many.
  for (const auto& skip : document.skipped)
    err << kProgram << ": " << shown << ":" << skip.line << ": " << skip.field << ": skipped: " << skip.message << "\n";
  if (!document.summary.empty()) err << kProgram << ": " << shown << ": " << document.summary << "\n";
  return kExitOk;
}

void ImportInto(console::HostFiles& files, DataFolder& folder, const DataImage& image, bool force, std::ostream& err) {
  folder.LockForWriting();
  PairWriter writer(files, folder);
  const std::string recovered = DescribeRecovery(writer.Recover(), folder);
  if (!recovered.empty()) err << kProgram << ": " << recovered;
  if (force) writer.Replace(writer.ReadPair(), image.VerbListBytes(), image.notes, JournalWriter::kImport);
  else writer.Create(image.VerbListBytes(), image.notes);
}

}  // namespace tools
