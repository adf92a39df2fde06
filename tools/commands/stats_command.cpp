/*
 * Computes the dictionary figures of one folder and writes them to the given stream as JSON or
 * text.
 */
#include "tools/commands/stats_command.h"

#include <ostream>

#include "console/host_files.h"
#include "tools/commands/dictionary_stats.h"
#include "tools/model/data_folder.h"
#include "tools/model/folder_source.h"
#include "tools/model/tool_error.h"

namespace tools {

int RunStats(const std::string& folder, bool json, const Cp437Codec& codec, std::ostream& out) {
  console::HostFiles files(folder);
  DataFolder data(files, folder);
  const DictionaryStats stats = ComputeStats(FolderSource(files, data));
  if (json) WriteStatsJson(stats, codec, out);
  else WriteStatsText(stats, codec, out);
  // The stream may hold output back, so a full disk can show up only here, before success is
  // returned.
  if (!out.flush()) throw ToolError("write error on standard output");
  return kExitOk;
}

}  // namespace tools
