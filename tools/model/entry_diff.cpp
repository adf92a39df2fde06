/*
 * Compares two lists of keyed entries and lists what was added, removed or changed. DiffEntries
 * indexes the old entries by key and takes out each one that a new entry matches, so those left
 * over at the end were removed. FieldChanges compares a matched pair.
 */
#include "tools/model/entry_diff.h"

#include <algorithm>
#include <cstdint>
#include <map>

#include "tools/model/entry_merge.h"

namespace tools {
namespace {

constexpr int kFlagBitCount = 16;

// Going through uint16_t keeps a negative value from being sign-extended: for -32768 only bit 15
// is set.
const char* BitValue(int16_t flags, int bit) { return ((static_cast<unsigned>(static_cast<uint16_t>(flags)) >> bit) & 1u) != 0 ? "set" : "clear"; }

std::vector<FieldChange> FieldChanges(const KeyedEntry& from, const KeyedEntry& to) {
  std::vector<FieldChange> changes;
  // The exclusive or leaves the bits that differ: flags 5 and 6 give 3, so bit 0 went from set to
  // clear and bit 1 from clear to set.
  const auto changed_bits = static_cast<uint16_t>(from.flags() ^ to.flags());
  for (int bit = 0; bit < kFlagBitCount; ++bit)
    if (((static_cast<unsigned>(changed_bits) >> bit) & 1u) != 0)
      changes.push_back({bit, FlagFieldName(bit), BitValue(from.flags(), bit), BitValue(to.flags(), bit)});
  if (from.definition() != to.definition()) changes.push_back({-1, "definition", from.definition(), to.definition()});
  if (from.note != to.note) changes.push_back({-1, "note", from.note, to.note});
  return changes;
}

}  // namespace

std::vector<EntryChange> DiffEntries(const std::vector<KeyedEntry>& from, const std::vector<KeyedEntry>& to) {
  std::map<EntryKey, const KeyedEntry*> old_entries;
  for (const auto& entry : from) old_entries[entry.key] = &entry;
  std::vector<EntryChange> changes;
  for (const auto& entry : to) {
    const auto found = old_entries.find(entry.key);
    if (found == old_entries.end()) {
      changes.push_back({EntryChange::Kind::kAdded, entry, {}});
      continue;
    }
    std::vector<FieldChange> fields = FieldChanges(*found->second, entry);
    // Erased only after the comparison, which still reads the old entry through it.
    old_entries.erase(found);
    if (!fields.empty()) changes.push_back({EntryChange::Kind::kChanged, entry, std::move(fields)});
  }
  for (const auto& [key, entry] : old_entries) changes.push_back({EntryChange::Kind::kRemoved, *entry, {}});
  // The removed entries were added last and have to be moved to their places among the others.
  std::stable_sort(changes.begin(), changes.end(),
                   [](const EntryChange& a, const EntryChange& b) { return KeyBefore(a.entry.key, b.entry.key); });
  return changes;
}

}  // namespace tools
