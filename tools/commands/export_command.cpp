/*
 * Writes a folder's data to a stream in the chosen format. RunExport first refuses binary output
 * to a terminal, then opens the folder as a source, puts a collating source in front of it if rows
 * are to be ordered, and hands the result to the format's own write function. DataDate serves the
 * html page alone.
 */
#include "tools/commands/export_command.h"

#include <sys/stat.h>
#include <unistd.h>

#include <ctime>
#include <iostream>
#include <ostream>

#include "console/host_files.h"
#include "editor/verb_record.h"
#include "tools/model/collated_source.h"
#include "tools/model/collation.h"
#include "tools/model/data_folder.h"
#include "tools/model/folder_source.h"
#include "tools/model/tool_error.h"

namespace tools {
namespace {

// The day (UTC) the newer of the two files was last changed; empty when
// neither can be looked at.
std::string DataDate(const std::string& folder) {
  // Zero doubles as the mark for no file found: a file that stat can't read is skipped, and if
  // both are, the date stays empty.
  std::time_t newest = 0;
  for (const char* name : {editor::kVerbListFile, editor::kNotesFile}) {
    struct stat info {};
    if (::stat((folder + "/" + name).c_str(), &info) == 0 && info.st_mtime > newest) newest = info.st_mtime;
  }
  if (newest == 0) return {};
  std::tm day{};
  if (gmtime_r(&newest, &day) == nullptr) return {};
  char text[32];
  return std::strftime(text, sizeof text, "%Y-%m-%d", &day) > 0 ? std::string(text) : std::string();
}

}  // namespace

int RunExport(const std::string& folder, const ExportFormat& format, const ExportSettings& settings,
              const Cp437Codec& codec, std::ostream& out) {
  // A workbook's bytes would only garble the terminal.
  if (format.binary && out.rdbuf() == std::cout.rdbuf() && ::isatty(STDOUT_FILENO) == 1) {
    std::string message = "an ";
    message += format.name;
    message += " workbook is no text for a terminal: send standard output to a file (> dictionary.";
    message += format.name;
    message += ')';
    throw ToolError(message);
  }
  console::HostFiles files(folder);
  DataFolder data(files, folder);
  const FolderSource source(files, data);
  // The caller's settings are const, so the date goes into a copy.
  ExportSettings dated = settings;
  if (std::string(format.name) == "html") dated.data_date = DataDate(folder);
  if (format.layout == "entries" && !settings.collate.empty()) {
    // The rows in the language's order; the html page orders its own.
    std::string error;
    // Has to outlive the CollatedSource below, which is built on it.
    const auto collation = Collation::Create(settings.collate, error);
    if (!collation) throw ToolError("--collate: " + error);
    const CollatedSource ordered(source, *collation, codec);
    format.write(ordered, codec, dated, out);
  } else {
    format.write(source, codec, dated, out);
  }
  // Buffered output may fail only when it is flushed, for example on a full disk. Without this
  // check such an export would still return kExitOk.
  if (!out.flush()) throw ToolError("write error on standard output");
  return kExitOk;
}

}  // namespace tools
