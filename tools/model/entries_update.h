#pragma once
// An update of a dictionary from rows of the entries layout: an entry whose
// verb a row names takes the columns the row gives, a verb no entry has is
// added, and everything else stays byte for byte: the other records, and
// the notes file, to which only the new notes are appended (equal ones
// once).  The entries then stand in the exit pass's order.
#include <cstddef>
#include <vector>

#include "tools/model/data_image.h"
#include "tools/model/import_builder.h"

namespace tools {

struct EntriesUpdate {
  DataImage image;
  std::size_t changed = 0;  // entries whose record or note now differs
  std::size_t added = 0;
  std::size_t left = 0;     // entries as they were
  std::vector<ImportIssue> warnings;
};

// Problems go to document.issues, and then the result is not to be
// written: every row is checked against the fields' widths and the flag
// letters first, and a verb given on two rows is a problem (which of them
// would win is not the file's to say).
EntriesUpdate UpdateEntries(const DataImage& old, ImportDocument& document);

}  // namespace tools
