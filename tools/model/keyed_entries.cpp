/*
 * Numbers repeated verbs while walking the records in file order, and compares the resulting keys
 * for sorted output.
 */
#include "tools/model/keyed_entries.h"

#include <map>

#include "editor/verb_order.h"

namespace tools {

std::vector<KeyedEntry> KeyEntries(const DataImage& image) {
  std::vector<KeyedEntry> keyed;
  keyed.reserve(image.entries.size());
  std::map<std::string, int> seen;
  for (const auto& record : image.entries) {
    if (record.IsDeleted()) continue;
    // A deleted record takes no number: A, deleted A, A gives occurrences 1 and 2.
    const int occurrence = ++seen[record.Verb];
    keyed.push_back({{record.Verb, occurrence}, record, image.NoteOf(record)});
  }
  return keyed;
}

bool KeyBefore(const EntryKey& a, const EntryKey& b) {
  if (const int order = editor::CompareVerbs(a.verb, b.verb); order != 0) return order < 0;
  return a < b;
}

}  // namespace tools
