#pragma once
// The exit pass on a verb list of any size the editor takes (up to 32767
// entries): the same order, the same rule for a blank last entry and the
// same cut of the entries marked deleted.  The editor stops with an error
// above 1363 entries; this does not.
#include <cstdint>
#include <string>
#include <string_view>

namespace tools {

struct CompactedList {
  std::string bytes;     // the new verb list file
  int32_t sorted = 0;    // entries that took part in the sort
  int32_t cut = 0;       // entries marked deleted and cut off the end
  bool changed = false;  // bytes differ from the file given
};

// `verb_list` is the whole file.  A list with no entries comes back as it is.
CompactedList CompactVerbList(std::string_view verb_list);

}  // namespace tools
