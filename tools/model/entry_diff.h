#pragma once
// What changed from one dictionary to another, entry by entry
// (keyed_entries.h): entries added, removed, and changed field by field,
// each flag on its own.  A verb that was renamed is one entry removed and
// one added.
#include <string>
#include <vector>

#include "tools/model/keyed_entries.h"

namespace tools {

struct FieldChange {
  int flag = -1;      // the flag bit, or -1 for a text field
  std::string field;  // "definition", "note", or as FlagFieldName names a flag
  std::string from, to;  // text bytes; "set" or "clear" for a flag
};

struct EntryChange {
  enum class Kind { kAdded, kRemoved, kChanged };
  Kind kind = Kind::kChanged;
  KeyedEntry entry;  // the new entry; the old one when removed
  std::vector<FieldChange> changes;  // kChanged only
};

// In dictionary order (KeyBefore).
std::vector<EntryChange> DiffEntries(const std::vector<KeyedEntry>& from, const std::vector<KeyedEntry>& to);

}  // namespace tools
