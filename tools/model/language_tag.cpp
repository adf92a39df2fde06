/*
 * Checks a tag subtag by subtag from the left, and by its form alone: no list of known languages
 * is consulted.
 */
#include "tools/model/language_tag.h"

namespace tools {
namespace {
bool IsAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsAsciiDigit(char c) { return c >= '0' && c <= '9'; }
}  // namespace

bool IsLanguageTag(std::string_view tag) {
  bool first = true;
  for (;;) {
    const std::size_t hyphen = tag.find('-');
    const std::string_view subtag = tag.substr(0, hyphen);
    // The empty case refuses "", "-de", "de-" and "de--CH" alike.
    if (subtag.empty() || subtag.size() > 8) return false;
    for (const char c : subtag)
      if (!IsAsciiLetter(c) && (first || !IsAsciiDigit(c))) return false;
    if (hyphen == std::string_view::npos) return true;
    tag.remove_prefix(hyphen + 1);
    first = false;
  }
}

}  // namespace tools
