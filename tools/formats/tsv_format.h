#pragma once
// The TSV form of the two data files: one row per entry, then the trailing
// partial record (when there is one) and the notes file whole.
#include <iosfwd>
#include <string>
#include <string_view>

#include "tools/model/cp437_codec.h"
#include "tools/model/export_source.h"
#include "tools/model/import_builder.h"

namespace tools {

// The same, written as it goes.
void WriteTsvTo(const ExportSource& source, const Cp437Codec& codec, std::ostream& out);
// Problems go to the document's issues.
ImportDocument ReadTsv(std::string_view text, const Cp437Codec& codec);

}  // namespace tools
