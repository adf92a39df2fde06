#pragma once
// The form of the language tags that the LIFT and HTML exports carry.
#include <string_view>

namespace tools {

// A tag of the form RFC 5646 gives (subtags of 1 to 8 letters or digits
// joined by hyphens, the first one letters only): "de", "en-GB", "gsw-CH".
bool IsLanguageTag(std::string_view tag);

}  // namespace tools
