#pragma once
// The filters of `verbtool find`: an entry matches when it passes every
// filter given.  Texts are matched as the code page 437 glyphs in UTF-8:
// the verb and the definition without the blanks that pad them, the note
// as the editor shows it.
#include <optional>
#include <string>

#include "editor/verb_record.h"
#include "tools/cp437_codec.h"
#include "tools/flag_spec.h"
#include "tools/text_pattern.h"

namespace tools {

struct EntryTexts {
  std::string verb;        // UTF-8, the deletion mark included
  std::string definition;  // UTF-8
  std::string note;        // UTF-8

  static EntryTexts Of(const editor::VerbRecord& record, const std::string& note, const Cp437Codec& codec);
};

// The field's bytes without the blanks and zero bytes that pad it.
std::string_view Unpadded(std::string_view field);

struct EntryFilter {
  std::optional<TextPattern> verb;
  std::optional<TextPattern> text;  // the definition or the note
  std::optional<FlagSpec> flags;
  std::optional<bool> deleted;  // only marked entries, or only unmarked ones

  // Whether the filter looks at the note at all.
  bool NeedsNote() const { return text.has_value(); }
  bool Matches(const editor::VerbRecord& record, const EntryTexts& texts) const;
};

}  // namespace tools
