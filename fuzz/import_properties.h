#pragma once
// What every import format must hold for any input, checked on one input:
//  1. it either imports, or it is refused with one "FILE:LINE: FIELD:
//     message" line per problem (at most 50, then a count), "nothing
//     written", exit status 1, and no file at all in the data folder;
//  2. what imports is exported again in its format, importing that export
//     gives both data files byte for byte, and exporting those gives the
//     same export again (data_files_fuzz does the same for every format on
//     any pair of data files);
//  3. the files it writes grow with the input, not beyond: a notes file of
//     at most one byte more than the input, at most one entry for every
//     three bytes (memory and time per input are bounded by libFuzzer's
//     -rss_limit_mb, -malloc_limit_mb and -timeout, see scripts/fuzz.sh).
// The round trips of (2) are skipped when the entries show more than
// kRoundTripBudget bytes of note text in all (an entry's window shows up to
// 32767 bytes, zeros past the end of the notes file, so a few bytes of
// input can stand for megabytes of export); windows of every size still
// take part, only not hundreds of the largest in one input.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "tools/model/cp437_codec.h"
#include "tools/model/data_image.h"
#include "tools/model/import_builder.h"

namespace fuzzing {

inline constexpr std::size_t kRoundTripBudget = std::size_t{4} << 20;

// Checks the properties for `input`, given to `import` as a file named
// "in.FORMAT", when import reads it as the format named `format` (verbtool
// decides by the name and the text); a failure aborts.  False when import
// reads it as another format, or as the format's entries layout.
bool CheckImport(std::string_view input, std::string_view format);

// Both data files of a folder; exits through PropertyFailed unless they
// are all the folder holds.
struct DataFiles {
  std::string verb_list;
  std::string notes;
};
DataFiles ReadDataFiles(const std::string& folder, const std::string& context);

// The names of the formats that import reads, as verbtool's table lists
// them; every one must be known to these checks.
const std::vector<std::string_view>& ImportableFormats();

// Exports the data files in `folder` as `format`, imports the export into a
// fresh folder and checks that the files come back byte for byte and export
// alike.  Nothing is done when the entries show more than kRoundTripBudget
// bytes of note text.
void CheckRoundTrip(const std::string& folder, const DataFiles& files, std::string_view format);

}  // namespace fuzzing
