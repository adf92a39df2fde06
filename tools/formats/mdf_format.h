#pragma once
// Toolbox's Standard Format with the MDF markers (Multi-Dictionary
// Formatter), the form field dictionaries are kept in: UTF-8 text, a
// header line, then one record per entry, each field a line that begins
// with its marker.  Entries are written as readers see them (as LIFT has
// them) and read back with the rules of every lexicon file
// (tools/model/lexicon_import.h).
#include <iosfwd>
#include <string_view>

#include "tools/model/cp437_codec.h"
#include "tools/model/export_settings.h"
#include "tools/model/export_source.h"
#include "tools/model/import_builder.h"
#include "tools/model/import_settings.h"

namespace tools {

// The header line Toolbox expects first in a dictionary file.
inline constexpr std::string_view kMdfHeader = "\\_sh v3.0  400  MDF 4.0";
// verbed's own marker: the letters of the flags set, then the flags as the
// signed number the editor shows (which carries bits 14 and 15 too).
inline constexpr std::string_view kMdfFlagsMarker = "\\zflags";
inline constexpr std::string_view kMdfPartOfSpeech = "v";

void WriteMdfTo(const ExportSource& source, const Cp437Codec& codec, const ExportSettings& settings,
                std::ostream& out);

// Records start at \lx; \de gives the definition (the glosses \ge where a
// sense has no \de), \nt the note, kMdfFlagsMarker the flags; other
// markers are counted in the summary.
ImportDocument ReadMdf(std::string_view text, const Cp437Codec& codec, const ImportSettings& settings);
// A text whose first line that is not empty is the header or an \lx.
bool LooksLikeMdf(std::string_view text);

}  // namespace tools
