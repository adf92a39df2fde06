#pragma once
// What `verbtool replace` makes of a dictionary, before anything is
// written: the entries the filters choose whose field the pattern matches,
// each change checked against what the editor can hold (the field widths,
// code page 437, the notes file's room), and the pair that results.  A
// changed verb puts the list back into the exit pass's order; a changed
// note is placed as an edited note (PlaceNoteEdits), so an entry that
// shared its window but was not chosen keeps its note.
#include <cstddef>
#include <string>
#include <vector>

#include "tools/commands/entry_filter.h"
#include "tools/commands/replace_pattern.h"
#include "tools/model/cp437_codec.h"
#include "tools/model/data_image.h"

namespace tools {

enum class ReplaceField { kVerb, kDefinition, kNote };

// The entries chosen, by find's filters and with find's meaning: the verb
// and the definition without their padding, the note as the editor shows
// it, all as code page 437 glyphs in UTF-8.

struct ReplaceChange {
  std::size_t entry = 0;  // its number in the file before the change, from 1
  std::string verb;       // the entry's verb before the change, unpadded bytes
  std::string old_text, new_text;  // bytes
};

struct ReplacePlan {
  std::size_t matched = 0;             // entries chosen whose field the pattern matched
  std::vector<ReplaceChange> changes;  // those whose text the replacement changed
  std::vector<std::string> errors;     // a change the dictionary cannot hold, each named
  bool resorted = false;               // a verb changed, so the list was sorted again
  DataImage image;                     // the pair after the changes; not to be written with errors
};

ReplacePlan PlanReplace(const DataImage& before, const EntryFilters& filters, const ReplacePattern& pattern,
                        ReplaceField field, const Cp437Codec& codec);

}  // namespace tools
