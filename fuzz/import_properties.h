#pragma once
// What every import format must hold for any input, checked on one input:
//  1. it either imports, or it is refused with one "FILE:LINE: FIELD:
//     message" line per problem (at most 50, then a count), "nothing
//     written", exit status 1, and no file at all in the data folder;
//  2. what imports is exported again in every format that import reads, and
//     importing each export gives both data files byte for byte, and an
//     export of those equal to the first export;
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

#include "tools/cp437_codec.h"
#include "tools/import_builder.h"

namespace fuzzing {

inline constexpr std::size_t kRoundTripBudget = std::size_t{4} << 20;

struct ImportFormat {
  const char* name;       // as `export --format` names it
  const char* extension;  // of the file given to `import`
  tools::ImportDocument (*read)(std::string_view, const tools::Cp437Codec&);
  // Whether `import` reads this text as this format (it tells them apart
  // by the text itself).
  bool (*takes)(std::string_view);
  bool tabs_in_export;  // raw tabs are part of the written form
};

extern const ImportFormat kTsvFormat;
extern const ImportFormat kJsonFormat;
// Every format that export writes and import reads back.
const std::vector<ImportFormat>& RoundTripFormats();

// Checks the properties for `input` read as `format`; a failure aborts.
// False when `import` would not read the input as this format at all.
bool CheckImport(std::string_view input, const ImportFormat& format);

// Both data files of a folder; exits through PropertyFailed unless they
// are all the folder holds.
struct DataFiles {
  std::string verb_list;
  std::string notes;
  bool operator==(const DataFiles&) const = default;
};
DataFiles ReadDataFiles(const std::string& folder, const std::string& context);

// Exports the data files in `folder` in every round-trip format, imports
// each export into a fresh folder and checks that the files come back byte
// for byte and export alike.
// Nothing is done when the entries show more than kRoundTripBudget bytes.
void CheckRoundTrips(const std::string& folder, const DataFiles& files);

}  // namespace fuzzing
