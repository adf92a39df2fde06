#pragma once
// The language tags of the exports that people read: the language of the
// verbs, and the language the definitions and notes are written in.
#include <string>
#include <string_view>

namespace tools {

struct ExportLanguages {
  std::string text = "de";
  std::string meta = "en";
};

// A tag of the form RFC 5646 gives (subtags of 1 to 8 letters or digits
// joined by hyphens, the first one letters only): "de", "en-GB", "gsw-CH".
bool IsLanguageTag(std::string_view tag);

}  // namespace tools
