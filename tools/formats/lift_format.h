#pragma once
// The LIFT form (Lexicon Interchange FormaT 0.15) of the dictionary, for
// lexicon and annotation tools: one entry per verb that is neither blank
// nor deleted, with its definition, note and set flags.  Not read back.
#include <iosfwd>
#include <string>

#include "tools/model/cp437_codec.h"
#include "tools/model/export_settings.h"
#include "tools/model/export_source.h"

namespace tools {

// The value of the trait that stands for a set flag; a clear flag has none.
inline constexpr const char* kLiftFlagValue = "yes";
inline constexpr const char* kLiftPartOfSpeech = "Verb";

// The verbs are tagged settings.lang, definitions and notes
// settings.meta_lang; both must pass IsLanguageTag.
void WriteLiftTo(const ExportSource& source, const Cp437Codec& codec, const ExportSettings& settings,
                 std::ostream& out);

}  // namespace tools
