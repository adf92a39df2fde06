#include "editor/verb_index.h"

namespace editor {

void VerbIndex::Clear() {
  built_ = false;
  verb_of_.clear();
  entries_of_.clear();
}

void VerbIndex::Set(int32_t number, std::string_view verb) {
  if (number < 1) return;
  const auto at = static_cast<std::size_t>(number - 1);
  if (at >= verb_of_.size()) verb_of_.resize(at + 1);
  std::string& old = verb_of_[at];
  if (old == verb && entries_of_.count(old) != 0) return;
  if (const auto it = entries_of_.find(old); it != entries_of_.end()) {
    it->second.erase(number);
    if (it->second.empty()) entries_of_.erase(it);
  }
  old.assign(verb);
  entries_of_[old].insert(number);
}

int32_t VerbIndex::First(std::string_view verb, int32_t count) const {
  const auto it = entries_of_.find(std::string(verb));
  if (it == entries_of_.end() || it->second.empty()) return 0;
  const int32_t first = *it->second.begin();
  return first <= count ? first : 0;
}

}  // namespace editor
