#include "tools/commands/find_command.h"

#include <ostream>
#include <vector>

#include "console/host_files.h"
#include "tools/commands/entry_filter.h"
#include "tools/commands/entry_listing.h"
#include "tools/commands/flag_spec.h"
#include "tools/commands/terminal_width.h"
#include "tools/model/data_folder.h"
#include "tools/model/folder_source.h"
#include "tools/model/tool_error.h"

namespace tools {

int RunFind(const std::string& folder, const FindQuery& query, const Cp437Codec& codec, std::ostream& out) {
  EntryFilter filter;
  if (query.verb) filter.verb.emplace(*query.verb, query.ignore_case);
  if (query.text) filter.text.emplace(*query.text, query.ignore_case);
  if (query.flags) {
    std::string error;
    filter.flags = ParseFlagSpec(*query.flags, error);
    if (!filter.flags) throw ToolError("--flags " + error);
  }
  filter.deleted = query.deleted;

  console::HostFiles files(folder);
  DataFolder data(files, folder);
  const FolderSource source(files, data);
  std::vector<ListedEntry> found;
  std::size_t matches = 0;
  const auto& entries = source.entries();
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const auto& r = entries[i];
    std::string note;
    bool note_read = false;
    const auto note_of = [&]() -> const std::string& {
      if (!note_read) note = source.NoteOf(r);
      note_read = true;
      return note;
    };
    if (!filter.Matches(r, codec, note_of)) continue;
    ++matches;
    if (!query.count) found.push_back({i + 1, r, note_of()});
  }
  if (query.count) {
    out << matches << "\n";
  } else if (query.format == "tsv") {
    WriteEntryTsv(found, codec, out);
  } else if (query.format == "json") {
    WriteEntryJson(found, codec, out);
  } else if (!found.empty()) {
    WriteEntryTable(found, query.width > 0 ? query.width : TerminalWidth(), codec, out);
  }
  if (!out.flush()) throw ToolError("write error on standard output");
  return matches > 0 ? kExitOk : kExitFindings;
}

}  // namespace tools
