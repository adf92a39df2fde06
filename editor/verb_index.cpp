#include "editor/verb_index.h"

#include <algorithm>
#include <cstring>

namespace editor {

void VerbIndex::Clear() {
  built_ = false;
  verbs_.clear();
  verbs_.shrink_to_fit();
}

void VerbIndex::Set(int32_t number, std::string_view verb) {
  if (number < 1 || verb.size() != kVerbSize) return;
  const std::size_t at = static_cast<std::size_t>(number - 1) * kVerbSize;
  // Entries between the last known one and this one read as blanks: a
  // gap in the file holds zeros, which no typed verb matches either way.
  if (verbs_.size() < at + kVerbSize) verbs_.resize(at + kVerbSize, '\0');
  std::memcpy(verbs_.data() + at, verb.data(), kVerbSize);
}

int32_t VerbIndex::First(std::string_view verb, int32_t count) const {
  if (verb.size() != kVerbSize || count < 1) return 0;
  const std::size_t known = verbs_.size() / kVerbSize;
  const std::size_t last = std::min(known, static_cast<std::size_t>(count));
  const char* entry = verbs_.data();
  for (std::size_t i = 0; i < last; ++i, entry += kVerbSize)
    if (entry[0] == verb[0] && std::memcmp(entry, verb.data(), kVerbSize) == 0) return static_cast<int32_t>(i + 1);
  return 0;
}

}  // namespace editor
