#pragma once
// The verbs of the list by entry number, kept in memory so that finding the
// first entry holding a verb costs no pass over the file.  The owner keeps
// it in step with every entry it writes.
#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace editor {

class VerbIndex {
 public:
  bool built() const { return built_; }
  // Unknown again: the next lookup builds it afresh.
  void Clear();
  // Marks the index as built (after Set for every entry).
  void MarkBuilt() { built_ = true; }
  // Entry `number` (from 1) now holds `verb` (the field's bytes).
  void Set(int32_t number, std::string_view verb);
  // The lowest entry number up to `count` holding `verb`; 0 when none.
  int32_t First(std::string_view verb, int32_t count) const;

 private:
  bool built_ = false;
  std::vector<std::string> verb_of_;  // by number - 1
  std::unordered_map<std::string, std::set<int32_t>> entries_of_;
};

}  // namespace editor
