#pragma once
// The LIFT form (Lexicon Interchange FormaT 0.15, valid as 0.13 too) of the
// dictionary, for lexicon and annotation tools: a header declaring the flag
// traits, then one entry per verb that is neither blank nor deleted, with
// its definition, note and set flags.  Each entry's guid is derived from its
// verb (tools/model/entry_guid.h), so a re-export merges by guid; its id is
// the verb, "_", the guid.  The same data gives the same bytes.
#include <iosfwd>
#include <string>

#include "tools/model/cp437_codec.h"
#include "tools/model/export_settings.h"
#include "tools/model/export_source.h"

namespace tools {

// The value of the trait that stands for a set flag; a clear flag has none.
inline constexpr const char* kLiftFlagValue = "yes";
inline constexpr const char* kLiftPartOfSpeech = "Verb";
// The header's range whose elements are the flag traits' names, and the
// language of their labels.
inline constexpr const char* kLiftFlagRange = "verbed-flags";
inline constexpr const char* kLiftLabelLang = "en";

// The verbs are tagged settings.lang, definitions and notes
// settings.meta_lang; both must pass IsLanguageTag.
void WriteLiftTo(const ExportSource& source, const Cp437Codec& codec, const ExportSettings& settings,
                 std::ostream& out);

}  // namespace tools
