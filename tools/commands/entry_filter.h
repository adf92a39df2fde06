#pragma once
// The filters of `verbtool find`: an entry matches when it passes every
// filter given.  Texts are matched as the code page 437 glyphs in UTF-8:
// the verb and the definition without the blanks that pad them, the note
// as the editor shows it.
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "tools/commands/flag_spec.h"
#include "tools/commands/text_pattern.h"
#include "tools/model/cp437_codec.h"
#include "tools/model/entry_list.h"
#include "tools/model/export_source.h"
#include "tools/model/glyph_table.h"

namespace tools {

// The filters as the command line gives them (find and replace).
struct FilterOptions {
  std::optional<std::string> verb, text, flags;  // the patterns and the flag condition given
  std::optional<bool> deleted;                   // only marked entries, or only unmarked ones
  bool ignore_case = false;
};

// The filters those options make.
struct EntryFilters {
  std::optional<TextPattern> verb;
  std::optional<TextPattern> text;  // the definition or the note
  std::optional<FlagSpec> flags;
  std::optional<bool> deleted;  // only marked entries, or only unmarked ones

  // Throws ToolError for a pattern or a flag condition that is not one.
  static EntryFilters From(const FilterOptions& options);
};

class EntryFilter : public EntryFilters {
 public:
  EntryFilter(EntryFilters filters, const Cp437Codec& codec) : EntryFilters(std::move(filters)), glyphs_(codec) {}

  // The cheap filters first; a text is turned into glyphs only when a
  // filter looks at it, and the note (as `source` gives it) only when the
  // definition did not match --text.
  bool Matches(EntryView entry, const ExportSource& source);

 private:
  // `bytes` as UTF-8 glyphs: the bytes themselves where each is its own
  // glyph (most text), else written into decoded_.
  std::string_view Glyphs(std::string_view bytes);

  GlyphTable glyphs_;
  std::string decoded_, note_scratch_;  // their room serves every entry
};

}  // namespace tools
