#pragma once
// The verbs of the list by entry number, kept in memory (24 bytes an entry,
// side by side) so that finding the first entry holding a verb is a pass
// over memory instead of over the file.  The owner keeps it in step with
// every entry it writes.
#include <cstdint>
#include <string_view>
#include <vector>

namespace editor {

class VerbIndex {
 public:
  static constexpr std::size_t kVerbSize = 24;

  bool built() const { return built_; }
  // Unknown again: the next lookup builds it afresh.
  void Clear();
  // Marks the index as built (after Set for every entry).
  void MarkBuilt() { built_ = true; }
  // Entry `number` (from 1) now holds `verb` (the field's kVerbSize bytes).
  void Set(int32_t number, std::string_view verb);
  // The lowest entry number up to `count` holding `verb`; 0 when none.
  int32_t First(std::string_view verb, int32_t count) const;

 private:
  bool built_ = false;
  std::vector<char> verbs_;  // entry n at (n - 1) * kVerbSize
};

}  // namespace editor
