#pragma once
// The filters of `verbtool find`: an entry matches when it passes every
// filter given.  Texts are matched as the code page 437 glyphs in UTF-8:
// the verb and the definition without the blanks that pad them, the note
// as the editor shows it.
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "tools/commands/flag_spec.h"
#include "tools/commands/text_pattern.h"
#include "tools/model/cp437_codec.h"
#include "tools/model/entry_list.h"

namespace tools {

struct EntryFilter {
  std::optional<TextPattern> verb;
  std::optional<TextPattern> text;  // the definition or the note
  std::optional<FlagSpec> flags;
  std::optional<bool> deleted;  // only marked entries, or only unmarked ones

  // The cheap filters first; a text is decoded only when a filter looks at
  // it (into `decoded`, whose room serves every entry), and `note` (the
  // note the editor shows) is asked for only when the definition did not
  // match --text.
  bool Matches(EntryView entry, const Cp437Codec& codec, const std::function<std::string_view()>& note,
               std::string& decoded) const;
};

}  // namespace tools
