#pragma once
// The TSV form of the two data files: one row per entry, then the trailing
// partial record (when there is one) and the notes file whole.
#include <iosfwd>
#include <string>
#include <string_view>

#include "tools/cp437_codec.h"
#include "tools/data_image.h"
#include "tools/export_source.h"
#include "tools/import_builder.h"

namespace tools {

std::string WriteTsv(const DataImage& image, const Cp437Codec& codec);
// The same, written as it goes.
void WriteTsvTo(const ExportSource& source, const Cp437Codec& codec, std::ostream& out);
// Problems go to the document's issues.
ImportDocument ReadTsv(std::string_view text, const Cp437Codec& codec);

// The flag letters set in `flags`, A to N in order.
std::string FlagLetters(int16_t flags);
// Where the notes file is cut into lines: after a line feed, or after this
// many bytes.
inline constexpr std::size_t kNotesChunk = 64;
std::size_t NextNotesChunk(std::string_view notes, std::size_t from);

}  // namespace tools
