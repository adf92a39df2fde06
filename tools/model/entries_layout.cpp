/*
 * Turns the header and rows of the entries layout into rows of an ImportDocument.
 * ReadEntriesHeader notes which field holds which column, and AddEntriesRow picks its cells by
 * that map, so the header has to be read first. Problems become issues with their line, and
 * reading goes on past a bad name or cell so that one pass can report several.
 */
#include "tools/model/entries_layout.h"

#include "tools/model/quote_input.h"

namespace tools {
namespace {

std::optional<std::size_t> ColumnOf(std::string_view name) {
  for (std::size_t column = 0; column < kEntryColumns.size(); ++column)
    if (name == kEntryColumns[column]) return column;
  return std::nullopt;
}

std::string ColumnList() {
  std::string list;
  for (const auto name : kEntryColumns) list += (list.empty() ? "" : ", ") + std::string(name);
  return list;
}

}  // namespace

bool IsEntriesHeader(const std::vector<std::string>& names) {
  std::array<bool, kEntryColumns.size()> seen{};
  for (const auto& name : names) {
    const auto column = ColumnOf(name);
    if (!column || seen[*column]) return false;
    seen[*column] = true;
  }
  return seen[kVerbColumn];
}

std::optional<EntriesHeader> ReadEntriesHeader(const std::vector<std::string>& names, std::size_t line,
                                               ImportDocument& doc) {
  EntriesHeader header;
  header.fields = names.size();
  bool read = true;
  for (std::size_t f = 0; f < names.size(); ++f) {
    const auto column = ColumnOf(names[f]);
    if (!column) {
      doc.Issue(line, "", "unknown column " + QuoteInput(names[f]) + " in the header row (the columns: " +
                              ColumnList() + ")");
      read = false;
    } else if (header.place[*column]) {
      doc.Issue(line, "", "column " + QuoteInput(names[f]) + " named twice in the header row");
      read = false;
    } else {
      header.place[*column] = f;
    }
  }
  // Looked at only when every name was accepted, so a misspelt "verb" gives one issue and not two.
  if (read && !header.Has(kVerbColumn)) {
    doc.Issue(line, "", "no column \"verb\" in the header row (the columns: " + ColumnList() + ")");
    read = false;
  }
  if (!read) return std::nullopt;
  return header;
}

void AddEntriesRow(const EntriesHeader& header, const std::vector<std::string>& fields, std::size_t line,
                   const CellDecoder& decode, ImportDocument& doc) {
  // Tested before the number of fields, so a row of nothing but separators is skipped however long
  // it is.
  bool empty = true;
  for (const auto& field : fields) empty &= field.empty();
  if (empty) return;
  if (fields.size() > header.fields) {
    doc.Issue(line, "", std::to_string(fields.size()) + " fields, more than the " + std::to_string(header.fields) +
                            " columns of the header row");
    return;
  }
  ImportRow row;
  row.line = line;
  bool read = true;
  auto cell = [&](std::size_t column, std::string& into) {
    if (!header.Has(column)) return;
    // Set even when the row is too short to reach the column: the column then counts as given and
    // empty. In an update, a row that stops before its note column thus takes the note away from
    // its entry.
    row.columns |= 1u << column;
    if (*header.place[column] >= fields.size()) return;
    std::string error;
    if (auto bytes = decode(fields[*header.place[column]], error)) {
      into = std::move(*bytes);
    } else {
      doc.Issue(line, std::string(kEntryColumns[column]), error);
      read = false;
    }
  };
  cell(kVerbColumn, row.verb);
  cell(kDefinitionColumn, row.definition);
  cell(kNoteColumn, row.note);
  if (header.Has(kFlagsColumn)) {
    row.columns |= 1u << kFlagsColumn;
    // The letters are kept as they stand in the field, without passing through decode.
    if (*header.place[kFlagsColumn] < fields.size()) row.letters = fields[*header.place[kFlagsColumn]];
  }
  // A row with an undecodable cell is still added, marked so that its note is not shared with
  // other rows. The verb check below is passed over for it, since a verb that failed to decode is
  // empty and would be reported twice.
  row.unreadable = !read;
  if (read && row.verb.find_first_not_of(' ') == std::string::npos) {
    doc.Issue(line, "verb", "empty: every entry needs its verb");
    return;
  }
  doc.rows.push_back(std::move(row));
}

}  // namespace tools
