#pragma once
// The three-way merge of two dictionaries that grew from one, entry by
// entry (keyed_entries.h).  Each flag is merged on its own; the definition
// as a whole; the note as a whole, or line by line where both sides changed
// lines apart from each other (line_merge.h).  An entry added on one side is added; deleted on
// one side and unchanged on the other, deleted; deleted on one side and
// edited on the other, kept as edited and reported (no conflict: nothing is
// lost).  A field changed two ways is a conflict: the result keeps ours.
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "editor/verb_record.h"
#include "tools/model/keyed_entries.h"

namespace tools {

struct MergedEntry {
  EntryKey key;
  int16_t flags = 0;
  std::string definition;  // the whole field
  std::string note;        // the text to show
  // The entry on each side, whose window may already show `note`.
  std::optional<editor::VerbRecord> ours, theirs;
};

enum class ConflictKind {
  kChangedBothWays,  // the same field changed two ways: ours kept
  kDeletedEdited,    // deleted on one side, edited on the other: the edit kept
  kAddedBothWays,    // added on both sides, this field different: ours kept
};

struct MergeConflict {
  EntryKey key;
  ConflictKind kind = ConflictKind::kChangedBothWays;
  // "flag A".."flag N", "flag bit 14", "flag bit 15", "definition", "note";
  // "entry" for one deleted and edited.
  std::string field;
  // Bytes of a text field; "set" or "clear" for a flag; for "entry" the
  // entry's flag letters, definition and note in one line.  nullopt where
  // the side has no such entry.
  std::optional<std::string> base, ours, theirs;
};

// Whether a reported case needs a person: every kind but a kept edit.
inline bool IsConflict(const MergeConflict& conflict) { return conflict.kind != ConflictKind::kDeletedEdited; }
std::size_t ConflictCount(const std::vector<MergeConflict>& reported);

struct EntryMergeResult {
  std::vector<MergedEntry> entries;  // in dictionary order (KeyBefore)
  // The conflicts and the kept edits, in dictionary order.
  std::vector<MergeConflict> conflicts;
};

EntryMergeResult MergeEntries(const std::vector<KeyedEntry>& base, const std::vector<KeyedEntry>& ours,
                              const std::vector<KeyedEntry>& theirs);

// The name of flag bit `bit` in a conflict: "flag A" or "flag bit 14".
std::string FlagFieldName(int bit);

}  // namespace tools
