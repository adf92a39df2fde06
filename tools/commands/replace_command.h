#pragma once
// `verbtool replace`: a regular expression replaced in one field (verb,
// definition or note) of the entries that pass find's filters.  Every
// change is checked first; with any error nothing is written.  The new pair
// replaces the old one in one step, the old kept as .bak, under the
// folder's lock.  --dry-run lists the changes and writes nothing.
#include <iosfwd>
#include <optional>
#include <string>

#include "tools/commands/entry_filter.h"
#include "tools/commands/replace_plan.h"
#include "tools/model/cp437_codec.h"

namespace tools {

struct ReplaceQuery : FilterOptions {  // find's filters; ignore_case also the pattern's
  ReplaceField field = ReplaceField::kNote;
  std::string pattern, replacement;
  bool first = false;  // only the first match in each text
  bool dry_run = false;
};

// Changes (with --dry-run) on `out`, the summary line and errors on `err`.
// kExitOk when some entry matched, kExitFindings when none did (nothing is
// written), kExitTrouble for a change the dictionary cannot hold (each
// named; nothing written).  Throws ToolError.
int RunReplace(const std::string& folder, const ReplaceQuery& query, const Cp437Codec& codec, std::ostream& out,
               std::ostream& err);

// The field a --field value names; nullopt for another word.
std::optional<ReplaceField> ReplaceFieldNamed(const std::string& name);

}  // namespace tools
