#pragma once
// What the command line tells an export writer beyond the data.
#include <string>

namespace tools {

struct ExportSettings {
  // Language tags (IsLanguageTag) for the formats that carry them: the
  // language of the verbs, and the language that describes them (in
  // lexicography, the metalanguage: definitions and notes).
  std::string lang = "de";
  std::string meta_lang = "en";
};

}  // namespace tools
