#pragma once
// The LIFT form (Lexicon Interchange FormaT 0.15) of the dictionary, for
// lexicon and annotation tools: one entry per verb that is neither blank
// nor deleted, with its definition, note and set flags.  Not read back.
#include <string>

#include "tools/cp437_codec.h"
#include "tools/data_image.h"
#include "tools/export_languages.h"

namespace tools {

// The value of the trait that stands for a set flag; a clear flag has none.
inline constexpr const char* kLiftFlagValue = "yes";
inline constexpr const char* kLiftPartOfSpeech = "Verb";

// The tags in `languages` must pass IsLanguageTag.
std::string WriteLift(const DataImage& image, const Cp437Codec& codec, const ExportLanguages& languages);

}  // namespace tools
