/*
 * Walks the text one character at a time and replaces those the code page lacks. Map keeps what
 * the codec has a byte for and asks Nearest about the rest; Nearest tries the fixed table first
 * and ICU second, and an empty answer means the character stays.
 */
#include "tools/model/text_mapping.h"

namespace tools {
namespace {

struct Mapped {
  char32_t from;
  const char* to;
};
// What typed text uses where a typewriter had one character.
constexpr Mapped kTable[] = {
    {U'\u2018', "'"},   {U'\u2019', "'"},   {U'\u201A', "'"},   {U'\u201B', "'"},   {U'\u2032', "'"},
    {U'\u201C', "\""},  {U'\u201D', "\""},  {U'\u201E', "\""},  {U'\u201F', "\""},  {U'\u2033', "\""},
    {U'\u2026', "..."}, {U'\u2010', "-"},   {U'\u2011', "-"},   {U'\u2012', "-"},   {U'\u2013', "-"},
    {U'\u2014', "-"},   {U'\u2015', "-"},   {U'\u2212', "-"},   {U'\u00A0', " "},   {U'\u202F', " "},
};

}  // namespace

// library_ is declared before to_ascii_ and so is set first, which the opening call relies on.
TextMapping::TextMapping(const Cp437Codec& codec)
    : codec_(codec), library_(LoadUnicodeLibrary()), to_ascii_(library_.open_to_ascii(), Close{&library_}) {}

TextMapping::~TextMapping() = default;

std::string TextMapping::Nearest(char32_t code_point) const {
  for (const auto& entry : kTable)
    if (entry.from == code_point) return entry.to;
  if (to_ascii_ == nullptr) return {};
  std::string utf8(16, '\0');
  std::size_t size = library_.to_ascii(to_ascii_.get(), code_point, utf8.data(), utf8.size());
  // A size above 16 means the text did not fit, so the buffer grows to that size and the call is
  // repeated.
  if (size > utf8.size()) {
    utf8.resize(size);
    size = library_.to_ascii(to_ascii_.get(), code_point, utf8.data(), utf8.size());
  }
  utf8.resize(size <= utf8.size() ? size : 0);
  std::string error;
  // ICU can answer with text the code page lacks as well, which would be no gain.
  if (utf8.empty() || !codec_.FromUtf8(utf8, error)) return {};
  return utf8;
}

std::string TextMapping::Map(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  for (std::size_t at = 0; at < utf8.size();) {
    std::size_t next = at;
    const auto code_point = NextCodePoint(utf8, next);
    if (!code_point) {
      out += utf8[at++];
      continue;
    }
    const std::string_view character = utf8.substr(at, next - at);
    at = next;
    if (codec_.Byte(*code_point)) {
      out += character;
      continue;
    }
    const std::string nearest = Nearest(*code_point);
    if (nearest.empty()) {
      out += character;
      continue;
    }
    out += nearest;
    // Counts source characters: an ellipsis turned into three dots adds one.
    ++mapped_;
  }
  return out;
}

std::string MappedSummary(std::size_t mapped) {
  return std::to_string(mapped) + (mapped == 1 ? " character" : " characters") + " mapped to code page 437";
}

}  // namespace tools
