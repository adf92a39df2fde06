#pragma once
// The data files that rows of the entries layout describe: the entries in
// the exit pass's order (so the editor's lookup and check agree at once,
// whatever order the rows came in), each distinct note once in the notes
// file, entries with equal notes sharing its window.
#include <vector>

#include "tools/model/data_image.h"
#include "tools/model/import_builder.h"

namespace tools {

// Problems go to document.issues (the image is then not to be written); a
// verb given on more than one row is imported each time and named in
// `warnings`, with the lines.
DataImage BuildEntriesImage(ImportDocument& document, std::vector<ImportIssue>& warnings);

// The records of `image` in the exit pass's order, those marked deleted
// last (kept, not cut off); left as they are when more than 32767.
void SortEntries(DataImage& image);

}  // namespace tools
