#pragma once
// The entries layout that the tsv, csv and json forms share for people and
// spreadsheets: one row per entry with the columns verb, flags (the
// letters), definition and note (the note's whole text), nothing else.
// Import takes any of the columns in any order, as the header names them;
// only verb is needed.
#include <array>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tools/model/import_builder.h"

namespace tools {

inline constexpr std::array<std::string_view, 4> kEntryColumns = {"verb", "flags", "definition", "note"};
inline constexpr std::size_t kVerbColumn = 0;
inline constexpr std::size_t kFlagsColumn = 1;
inline constexpr std::size_t kDefinitionColumn = 2;
inline constexpr std::size_t kNoteColumn = 3;

// Which field of a row holds which column.
struct EntriesHeader {
  std::array<std::optional<std::size_t>, kEntryColumns.size()> place;
  std::size_t fields = 0;
  bool Has(std::size_t column) const { return place[column].has_value(); }
};

// Whether every name is a column of the layout, none twice, verb among
// them: how the readers tell this layout from the dump.
bool IsEntriesHeader(const std::vector<std::string>& names);

// The header row `names` read, its problems (an unknown column, one named
// twice, no verb) added to `doc` with `line`; nullopt when it has any.
std::optional<EntriesHeader> ReadEntriesHeader(const std::vector<std::string>& names, std::size_t line,
                                               ImportDocument& doc);

// A cell's text to the bytes of the data files; nullopt with `error` set.
using CellDecoder = std::function<std::optional<std::string>(std::string_view cell, std::string& error)>;

// One row under `header` added to `doc` as an ImportRow, the columns it
// lacks empty.  A row of empty cells is skipped (spreadsheets leave them);
// a row with more fields than the header, or a verb left empty, is a
// problem of its line.
void AddEntriesRow(const EntriesHeader& header, const std::vector<std::string>& fields, std::size_t line,
                   const CellDecoder& decode, ImportDocument& doc);

}  // namespace tools
