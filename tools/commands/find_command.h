#pragma once
// `verbtool find`: the entries of a folder that pass every filter given, as
// a table, tsv or csv in the entries layout that import takes, json, or
// only how many they are.
#include <cstddef>
#include <iosfwd>
#include <optional>
#include <string>

#include "tools/commands/entry_filter.h"
#include "tools/model/cp437_codec.h"

namespace tools {

struct FindQuery : FilterOptions {
  bool count = false;
  std::string format = "table";  // table, tsv, csv (the entries layout, to import) or json
  std::size_t width = 0;         // of the table; 0: the terminal's
  std::string collate;           // the locale whose order the entries take (Collation); empty: the file's
};

// kExitFindings when nothing matches.  Throws ToolError, for a pattern or
// a flag condition that is not one too.
int RunFind(const std::string& folder, const FindQuery& query, const Cp437Codec& codec, std::ostream& out);

}  // namespace tools
