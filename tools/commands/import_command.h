#pragma once
// `verbtool import`: both data files built from a file in any format of the
// table that import takes, told apart by its name or its text.  Nothing is
// written when the file has errors; they go to `err`, by line.
#include <iosfwd>
#include <string>

#include "tools/model/cp437_codec.h"
#include "tools/model/data_folder.h"
#include "tools/model/data_image.h"
#include "tools/model/import_settings.h"

namespace console {
class HostFiles;
}

namespace tools {

// `source` is a path, or "-" for `in`.  `settings` are for the lexicon
// formats (LIFT, MDF), whose reports of entries left out and summaries go
// to `err` once the files are written.  Throws ToolError.
int RunImport(const std::string& folder, const std::string& source, bool force, const Cp437Codec& codec,
              std::istream& in, std::ostream& err, const ImportSettings& settings = {});

// `verbtool import --update`: the folder's pair changed by a file of the
// entries layout (UpdateEntries), the old pair kept as .bak, one summary
// line on `err`.  Throws ToolError.
int RunImportUpdate(const std::string& folder, const std::string& source, const Cp437Codec& codec, std::istream& in,
                    std::ostream& err, const ImportSettings& settings = {});

// The writing half, once the input is read: takes the folder's lock, ends
// the work of an interrupted writer (saying so on `err`), then writes
// `image` as a new pair (PairWriter::Create) or, with `force`, in place of
// the pair there (PairWriter::Replace).  Returns the names of the .bak
// files the old pair was kept as ("" when nothing was there).  Throws
// ToolError.
std::string ImportInto(console::HostFiles& files, DataFolder& folder, const DataImage& image, bool force,
                       std::ostream& err);

}  // namespace tools
