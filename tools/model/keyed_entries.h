#pragma once
// The entries of a dictionary as a diff and a merge see them: keyed by verb
// (the n-th entry with the same verb is its own key), each with the note
// text it shows rather than its window, so that two pairs compare by what
// the editor shows.  Entries marked deleted take no part.
#include <compare>
#include <string>
#include <vector>

#include "editor/verb_record.h"
#include "tools/model/data_image.h"

namespace tools {

struct EntryKey {
  std::string verb;    // the whole verb field
  int occurrence = 1;  // 1 for the first entry with this verb in file order
  auto operator<=>(const EntryKey&) const = default;
};

struct KeyedEntry {
  EntryKey key;
  editor::VerbRecord record;  // as the file holds it
  std::string note;           // the text the editor shows for it

  int16_t flags() const { return record.Flags; }
  const std::string& definition() const { return record.Definition; }
  // Verb, flags, definition and note text alike; the window may differ.
  bool SameContent(const KeyedEntry& other) const {
    return record.Flags == other.record.Flags && record.Definition == other.record.Definition && note == other.note;
  }
};

// In file order; entries marked deleted are left out.
std::vector<KeyedEntry> KeyEntries(const DataImage& image);

// Dictionary order for keyed output: the exit pass's order of verbs, equal
// ones by their bytes, then by occurrence.
bool KeyBefore(const EntryKey& a, const EntryKey& b);

}  // namespace tools
