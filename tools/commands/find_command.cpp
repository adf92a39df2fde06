/*
 * Finds the entries that pass the filters and prints them or their count. Matching records are
 * copied into one list and their numbers into another; the two run in parallel, so any reordering
 * has to move both. The filter and the collation are made before the folder is opened, so a bad
 * pattern, flag condition or locale ends the command before any data is read.
 */
#include "tools/commands/find_command.h"

#include <memory>
#include <ostream>
#include <vector>

#include "console/host_files.h"
#include "tools/commands/entry_filter.h"
#include "tools/commands/entry_listing.h"
#include "tools/commands/terminal_width.h"
#include "tools/formats/entries_csv_format.h"
#include "tools/formats/entries_tsv_format.h"
#include "tools/model/collation.h"
#include "tools/model/data_folder.h"
#include "tools/model/folder_source.h"
#include "tools/model/tool_error.h"

namespace tools {

int RunFind(const std::string& folder, const FindQuery& query, const Cp437Codec& codec, std::ostream& out) {
  EntryFilter filter(EntryFilters::From(query), codec);

  std::unique_ptr<Collation> collation;
  if (!query.collate.empty()) {
    std::string error;
    collation = Collation::Create(query.collate, error);
    if (!collation) throw ToolError("--collate: " + error);
  }

  console::HostFiles files(folder);
  DataFolder data(files, folder);
  const FolderSource source(files, data);
  // The records that match and their numbers.
  EntryList found;
  std::vector<std::size_t> numbers;
  std::size_t matches = 0;
  source.ReadEntries([&](std::size_t first, EntrySpan block) {
    for (std::size_t k = 0; k < block.size(); ++k) {
      const EntryView entry = block[k];
      if (!filter.Matches(entry, source)) continue;
      ++matches;
      // A count needs no records, so none are copied.
      if (query.count) continue;
      found.Append(EntrySpan(entry.Bytes()));
      // The block's start counts from 0 and the numbers shown from 1: the third record of a block
      // that starts at 100 has k = 2 and is entry 103.
      numbers.push_back(first + k + 1);
    }
  });
  if (collation) {
    // Each entry keeps its number in the file.
    EntryList ordered;
    std::vector<std::size_t> ordered_numbers;
    ordered_numbers.reserve(numbers.size());
    // The ranking gives positions in found, not entry numbers. With numbers 4, 7, 9 and a ranking
    // of 2, 0, 1, the new numbers are 9, 4, 7, each still beside its record.
    for (const std::size_t pick : collation->Ranking(found.records(), codec)) {
      ordered.Append(EntrySpan(found[pick].Bytes()));
      ordered_numbers.push_back(numbers[pick]);
    }
    found = std::move(ordered);
    numbers = std::move(ordered_numbers);
  }
  if (query.count) {
    out << matches << "\n";
  } else if (query.format == "tsv") {
    WriteEntriesTsvList(source, found.records(), codec, out);
  } else if (query.format == "csv") {
    WriteEntriesCsvList(source, found.records(), codec, out);
  } else if (query.format == "json") {
    WriteEntryJson(source, found.records(), numbers, codec, out);
  } else if (!numbers.empty()) {
    // When nothing matches, the table is left out with its header, while the other formats still
    // write their empty form.
    WriteEntryTable(source, found.records(), numbers, query.width > 0 ? query.width : TerminalWidth(), codec, out);
  }
  if (!out.flush()) throw ToolError("write error on standard output");
  return matches > 0 ? kExitOk : kExitFindings;
}

}  // namespace tools
