#pragma once
// The dictionary as one self-contained HTML page for reading and printing:
// the entries in the order of the editor's exit pass, deleted and blank
// ones left out, each with its headword, its set flags as short labels
// (full names on hover and in a key at the top), definition and note.  The
// print style sheet sets two columns on A4 and keeps each entry on one page.
// Not read back.
#include <iosfwd>
#include <string>

#include "tools/model/cp437_codec.h"
#include "tools/model/export_settings.h"
#include "tools/model/export_source.h"

namespace tools {

inline constexpr const char* kHtmlTitle = "Verb dictionary";

// The headwords are tagged settings.lang, definitions and notes
// settings.meta_lang; both must pass IsLanguageTag.
void WriteHtmlTo(const ExportSource& source, const Cp437Codec& codec, const ExportSettings& settings,
                 std::ostream& out);

}  // namespace tools
