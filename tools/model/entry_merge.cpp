/*
 * Lines up the three versions of each key in one map of pointers, then settles key by key whether
 * the entry is merged from both sides, copied from one or dropped. Entries and reports are
 * collected in a single EntryMergeResult along the way. The map walks in the order of EntryKey
 * itself, so both lists are put into dictionary order only at the end.
 */
#include "tools/model/entry_merge.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <map>

#include "editor/verb_flags.h"
#include "tools/model/line_merge.h"

namespace tools {
namespace {

constexpr int kFlagBitCount = 16;
// A window's length is 16 bits: a longer merged note would not load.
constexpr std::size_t kLongestNote = static_cast<std::size_t>(std::numeric_limits<int16_t>::max());

// The versions of one key. The pointers lead into the vectors given to MergeEntries, which must
// stay unchanged while the map is in use; null means that side has no such entry.
struct Sides {
  const KeyedEntry* base = nullptr;
  const KeyedEntry* ours = nullptr;
  const KeyedEntry* theirs = nullptr;
};

// A missing entry gives nullopt rather than "clear", so a report can tell it from a flag that is
// off.
std::optional<std::string> FlagValue(const KeyedEntry* entry, int bit) {
  if (entry == nullptr) return std::nullopt;
  return ((static_cast<unsigned>(static_cast<uint16_t>(entry->flags())) >> bit) & 1u) != 0 ? "set" : "clear";
}

std::optional<std::string> DefinitionOf(const KeyedEntry* entry) {
  if (entry == nullptr) return std::nullopt;
  return entry->definition();
}
std::optional<std::string> NoteOf(const KeyedEntry* entry) {
  if (entry == nullptr) return std::nullopt;
  return entry->note;
}
// One line for an entry in an "entry" conflict.
std::optional<std::string> Summary(const KeyedEntry* entry) {
  if (entry == nullptr) return std::nullopt;
  std::string definition = entry->definition();
  // For a definition of blanks alone the search gives npos, and npos + 1 wraps to 0, so the whole
  // text is erased.
  definition.erase(definition.find_last_not_of(' ') + 1);
  return editor::FlagLetters(entry->flags()) + " | " + definition + " | " + entry->note;
}

// The fields come from `entry` alone, but the records of both sides go along, so that either one's
// note window can be used again.
MergedEntry Taken(const KeyedEntry& entry, const Sides& sides) {
  MergedEntry merged;
  merged.key = entry.key;
  merged.flags = entry.flags();
  merged.definition = entry.definition();
  merged.note = entry.note;
  if (sides.ours != nullptr) merged.ours = sides.ours->record;
  if (sides.theirs != nullptr) merged.theirs = sides.theirs->record;
  return merged;
}

// A text field, three ways; ours wins a conflict.
std::string MergeText(const std::optional<std::string>& base, const std::string& ours, const std::string& theirs,
                      const EntryKey& key, const char* field, ConflictKind kind,
                      std::vector<MergeConflict>& conflicts) {
  // The same change made on both sides passes here without a conflict. Without a base the next two
  // tests cannot hold, so any difference is reported. With base "run", ours "run" and theirs
  // "walk", the result is "walk".
  if (ours == theirs) return ours;
  if (base && *base == ours) return theirs;
  if (base && *base == theirs) return ours;
  conflicts.push_back({key, kind, field, base, ours, theirs});
  return ours;
}

void MergeBoth(const Sides& sides, EntryMergeResult& result) {
  const KeyedEntry& ours = *sides.ours;
  const KeyedEntry& theirs = *sides.theirs;
  // Starting from ours means that flags which differ without a base keep our value.
  MergedEntry merged = Taken(ours, sides);
  const auto o = static_cast<uint16_t>(ours.flags());
  const auto t = static_cast<uint16_t>(theirs.flags());
  if (sides.base != nullptr) {
    // Per bit: the side that changed it wins; a bit cannot change two ways.
    const auto b = static_cast<uint16_t>(sides.base->flags());
    // Bits we changed come from ours, the rest from theirs. With base 0011, ours 0001 and theirs
    // 0111, ours_changed is 0010 and the result 0101: our cleared bit and their added one both
    // survive.
    const auto ours_changed = static_cast<uint16_t>(o ^ b);
    merged.flags = static_cast<int16_t>((o & ours_changed) | (t & ~ours_changed));
  } else {
    // Without a base nobody can say which side changed a bit, so each differing bit is a conflict
    // of its own.
    for (int bit = 0; bit < kFlagBitCount; ++bit)
      if (((static_cast<unsigned>(o ^ t) >> bit) & 1u) != 0)
        result.conflicts.push_back({ours.key, ConflictKind::kAddedBothWays, FlagFieldName(bit), std::nullopt,
                                    FlagValue(&ours, bit), FlagValue(&theirs, bit)});
  }
  const ConflictKind kind = sides.base != nullptr ? ConflictKind::kChangedBothWays : ConflictKind::kAddedBothWays;
  merged.definition = MergeText(DefinitionOf(sides.base), ours.definition(), theirs.definition(), ours.key,
                                "definition", kind, result.conflicts);
  // A note is text of lines: changes to lines apart from each other merge.
  const std::optional<std::string> lines =
      sides.base != nullptr && ours.note != theirs.note && ours.note != sides.base->note &&
              theirs.note != sides.base->note
          ? MergeLines(sides.base->note, ours.note, theirs.note)
          : std::nullopt;
  // Lines are merged only when all three notes differ. If that gives nothing, or more than 32,767
  // bytes, MergeText reports the conflict and keeps ours; in the simpler cases it picks the
  // changed side by itself.
  merged.note = lines && lines->size() <= kLongestNote
                      ? *lines
                      : MergeText(NoteOf(sides.base), ours.note, theirs.note, ours.key, "note", kind, result.conflicts);
  result.entries.push_back(std::move(merged));
}

}  // namespace

std::size_t ConflictCount(const std::vector<MergeConflict>& reported) {
  return static_cast<std::size_t>(std::count_if(reported.begin(), reported.end(), IsConflict));
}

std::string FlagFieldName(int bit) {
  if (bit < editor::kFlagCount) return std::string("flag ") + editor::FlagLetter(bit);
  return "flag bit " + std::to_string(bit);
}

EntryMergeResult MergeEntries(const std::vector<KeyedEntry>& base, const std::vector<KeyedEntry>& ours,
                              const std::vector<KeyedEntry>& theirs) {
  std::map<EntryKey, Sides> keys;
  // Should a list hold a key twice, the later entry replaces the earlier one here.
  for (const auto& entry : base) keys[entry.key].base = &entry;
  for (const auto& entry : ours) keys[entry.key].ours = &entry;
  for (const auto& entry : theirs) keys[entry.key].theirs = &entry;

  EntryMergeResult result;
  for (const auto& [key, sides] : keys) {
    if (sides.ours != nullptr && sides.theirs != nullptr) {
      MergeBoth(sides, result);
      continue;
    }
    const KeyedEntry* present = sides.ours != nullptr ? sides.ours : sides.theirs;
    if (present == nullptr) continue;  // deleted on both sides
    if (sides.base == nullptr) {       // added on one side
      result.entries.push_back(Taken(*present, sides));
      continue;
    }
    if (present->SameContent(*sides.base)) continue;  // deleted, and unchanged on the other side
    // Deleted against edited: the edit is kept and reported.
    result.entries.push_back(Taken(*present, sides));
    result.conflicts.push_back({key, ConflictKind::kDeletedEdited, "entry", Summary(sides.base),
                                Summary(sides.ours), Summary(sides.theirs)});
  }
  std::sort(result.entries.begin(), result.entries.end(),
            [](const MergedEntry& a, const MergedEntry& b) { return KeyBefore(a.key, b.key); });
  // One key can have several reports, and a stable sort keeps them as MergeBoth added them: flags
  // by bit, then definition, then note. An entry occurs once per key, so the plain sort above is
  // enough.
  std::stable_sort(result.conflicts.begin(), result.conflicts.end(),
                   [](const MergeConflict& a, const MergeConflict& b) { return KeyBefore(a.key, b.key); });
  return result;
}

}  // namespace tools
