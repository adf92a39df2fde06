/*
 * Turns merge conflicts into rows of finished text, and the rows into printed lines or a JSON file
 * that can be read back into the same lines. RowsOf does the decoding and wording for both forms,
 * so the file holds display text and is shown again without a codec or the dictionaries. Lines go
 * through LineOf whether they come from a merge or from the file.
 */
#include "tools/commands/merge_report.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <nlohmann/json.hpp>

#include "tools/commands/entry_lines.h"
#include "tools/model/plain_file.h"
#include "tools/model/tool_error.h"

namespace tools {
namespace {

// Also the mark by which ConflictLinesOfFile tells a kept edit from a conflict. With another
// wording here, the kept edits in files already written would be counted as conflicts.
constexpr const char* kEditKept = "the edit";

struct Row {
  std::string entry, field, kind, base, ours, theirs, kept;
};

std::string Value(const std::optional<std::string>& value, const std::string& field, const Cp437Codec& codec) {
  if (!value) return "(none)";
  // A prefix test: rfind from position 0 can match only at the start. Fields whose name begins
  // with "flag" are shown bare, the others quoted.
  if (field.rfind("flag", 0) == 0) return *value;
  return QuotedField(*value, field == "definition", codec);
}

std::vector<Row> RowsOf(const std::vector<MergeConflict>& conflicts, const Cp437Codec& codec) {
  std::vector<Row> rows;
  for (const auto& conflict : conflicts) {
    Row row;
    row.entry = ShownKey(conflict.key, codec);
    row.field = conflict.field;
    row.base = Value(conflict.base, conflict.field, codec);
    // A missing value on either side means that side deleted the entry, hence "(deleted)"; a
    // missing base value goes through Value and reads "(none)".
    row.ours = conflict.ours ? Value(conflict.ours, conflict.field, codec) : "(deleted)";
    row.theirs = conflict.theirs ? Value(conflict.theirs, conflict.field, codec) : "(deleted)";
    switch (conflict.kind) {
      case ConflictKind::kChangedBothWays:
        row.kind = "changed both ways";
        row.kept = "ours";
        break;
      case ConflictKind::kAddedBothWays:
        row.kind = "added both ways";
        row.kept = "ours";
        break;
      case ConflictKind::kDeletedEdited:
        // The side that still has a value is the one that edited: with ours present, theirs did
        // the deleting.
        row.kind = conflict.ours ? "deleted in theirs, edited in ours" : "deleted in ours, edited in theirs";
        row.kept = kEditKept;
        break;
    }
    rows.push_back(std::move(row));
  }
  return rows;
}

std::string LineOf(const Row& row) {
  return row.entry + ": " + row.field + " " + row.kind + ": base " + row.base + ", ours " + row.ours + ", theirs " +
         row.theirs + "; " + row.kept + " kept\n";
}

}  // namespace

std::string ConflictLines(const std::vector<MergeConflict>& conflicts, const Cp437Codec& codec) {
  std::string lines;
  for (const auto& row : RowsOf(conflicts, codec)) lines += LineOf(row);
  return lines;
}

std::string ConflictsFileText(const std::vector<MergeConflict>& conflicts, const Cp437Codec& codec) {
  nlohmann::ordered_json json;
  // ConflictLinesOfFile accepts only this exact string, so the two must change together.
  json["format"] = "verbtool merge conflicts 1";
  json["conflicts"] = nlohmann::ordered_json::array();
  for (const auto& row : RowsOf(conflicts, codec))
    json["conflicts"].push_back({{"entry", row.entry}, {"field", row.field}, {"kind", row.kind}, {"base", row.base},
                                 {"ours", row.ours}, {"theirs", row.theirs}, {"kept", row.kept}});
  return json.dump(2) + "\n";
}

KeptReport ConflictLinesOfFile(const std::string& text, const std::string& shown) {
  // With exceptions turned off, broken JSON gives a discarded value, which is not an object and so
  // ends at the ToolError at the bottom.
  const auto json = nlohmann::json::parse(text, nullptr, false);
  KeptReport report;
  if (json.is_object() && json.value("format", "") == "verbtool merge conflicts 1" && json.contains("conflicts") &&
      json["conflicts"].is_array()) {
    for (const auto& item : json["conflicts"]) {
      if (!item.is_object()) throw ToolError(shown + ": not a list of merge conflicts");
      Row row;
      // Ties each member of Row to its JSON name, as ConflictsFileText writes them. One missing or
      // non-string value refuses the whole file, not just that row. The first element spells out
      // std::pair so that the bare braces after it have a type to convert to.
      for (auto [member, name] : {std::pair{&row.entry, "entry"}, {&row.field, "field"}, {&row.kind, "kind"},
                                  {&row.base, "base"}, {&row.ours, "ours"}, {&row.theirs, "theirs"},
                                  {&row.kept, "kept"}}) {
        if (!item.contains(name) || !item[name].is_string()) throw ToolError(shown + ": not a list of merge conflicts");
        *member = item[name].get<std::string>();
      }
      report.lines += LineOf(row);
      if (row.kept != kEditKept) ++report.conflicts;
    }
    return report;
  }
  throw ToolError(shown + ": not a list of merge conflicts");
}

void KeepConflicts(const std::string& folder, const std::vector<MergeConflict>& conflicts, const Cp437Codec& codec) {
  const std::string path = folder + "/" + kConflictsFile;
  if (conflicts.empty()) {
    // Left in place, an old file would make RunConflicts report conflicts of an earlier merge.
    // ENOENT means there was none to remove, which is just as good.
    if (::unlink(path.c_str()) != 0 && errno != ENOENT) throw ToolError(path + ": " + std::strerror(errno));
    return;
  }
  const std::string text = ConflictsFileText(conflicts, codec);
  ReplacePlainFile(path, text, ".new");
}

}  // namespace tools
