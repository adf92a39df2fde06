#pragma once
// `verbtool export`: a folder's data files to standard output in one of the
// formats of the table.
#include <iosfwd>
#include <string>

#include "tools/formats/export_formats.h"
#include "tools/model/cp437_codec.h"
#include "tools/model/export_settings.h"

namespace tools {

// Throws ToolError.
int RunExport(const std::string& folder, const ExportFormat& format, const ExportSettings& settings,
              const Cp437Codec& codec, std::ostream& out);

}  // namespace tools
