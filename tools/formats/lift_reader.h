#pragma once
// LIFT files (versions 0.12 to 0.15) read as lexicon programs write them:
// the entries whose lexical-unit has a form in the verbs' language become
// the dictionary, with the rules of every lexicon file
// (tools/model/lexicon_import.h) for what does not fit.  Parsed by libxml2
// (through verbtool's module, tools/formats/xml_library.h) without the
// network and without entity declarations.
#include <string_view>

#include "tools/model/cp437_codec.h"
#include "tools/model/import_builder.h"
#include "tools/model/import_settings.h"

namespace tools {

// The flag traits are those the LIFT export writes: named after the flag
// (editor::FlagName), with the value "yes".
ImportDocument ReadLift(std::string_view text, const Cp437Codec& codec, const ImportSettings& settings);
// A text that begins as XML and has a <lift> element near its start.
bool LooksLikeLift(std::string_view text);

}  // namespace tools
