#include "tools/commands/export_command.h"

#include <ostream>

#include "console/host_files.h"
#include "tools/model/data_folder.h"
#include "tools/model/folder_source.h"
#include "tools/model/tool_error.h"

namespace tools {

int RunExport(const std::string& folder, const ExportFormat& format, const ExportSettings& settings,
              const Cp437Codec& codec, std::ostream& out) {
  console::HostFiles files(folder);
  DataFolder data(files, folder);
  const FolderSource source(files, data);
  format.write(source, codec, settings, out);
  if (!out.flush()) throw ToolError("write error on standard output");
  return kExitOk;
}

}  // namespace tools
