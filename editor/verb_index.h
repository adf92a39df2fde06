#pragma once
// The verbs of the list by entry number, kept in memory (24 bytes an entry,
// side by side), with the entry numbers ordered by verb, so that finding
// the first entry holding a verb is a binary search over memory instead of
// a pass over the file.  The owner keeps it in step with every entry it
// writes.
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace editor {

class VerbIndex {
 public:
  static constexpr std::size_t kVerbSize = 24;

  bool built() const { return built_; }
  // Unknown again: the next lookup builds it afresh.
  void Clear();
  // Room for `count` entries, so that setting them one by one never moves
  // the verbs (the first lookup of a run fills a whole list).
  void Reserve(int32_t count);
  // The entries after the last known one hold the verbs at the start of
  // each `record_size`-byte record of `records` (whole records only).
  void Append(std::span<const uint8_t> records, std::size_t record_size);
  // Marks the index as built (after Set for every entry) and orders it.
  void MarkBuilt();
  // Entry `number` (from 1) now holds `verb` (the field's kVerbSize bytes).
  // Entries between the last known one and `number` hold zeros.
  void Set(int32_t number, std::string_view verb);
  // The lowest entry number up to `count` holding `verb`; 0 when none.
  // Only once built.
  int32_t First(std::string_view verb, int32_t count) const;
  // Entry `number`'s kVerbSize bytes; empty when the index does not hold
  // that entry.
  std::string_view VerbOf(int32_t number) const;

 private:
  std::size_t Known() const { return verbs_.size() / kVerbSize; }
  // Where (verb, number) stands in or would go into order_.
  std::vector<int32_t>::iterator Place(std::string_view verb, int32_t number);

  bool built_ = false;
  std::vector<char> verbs_;     // entry n at (n - 1) * kVerbSize
  std::vector<int32_t> order_;  // entry numbers by verb, then number; once built
};

}  // namespace editor
