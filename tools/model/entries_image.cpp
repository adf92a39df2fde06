#include "tools/model/entries_image.h"

#include <cstdint>
#include <limits>
#include <map>
#include <span>
#include <string>
#include <unordered_map>

#include "editor/verb_order.h"
#include "tools/model/quote_input.h"
#include "tools/model/unpadded_field.h"

namespace tools {

DataImage BuildEntriesImage(ImportDocument& document, std::vector<ImportIssue>& warnings) {
  // A note met again is left out of its row, which takes the window of the
  // first row with it once the image is built.
  std::unordered_map<std::string, std::size_t> first_with_note;
  std::vector<std::pair<std::size_t, std::size_t>> sharing;  // (row, row whose window it takes)
  for (std::size_t i = 0; i < document.rows.size(); ++i) {
    ImportRow& row = document.rows[i];
    if (row.note.empty() || row.unreadable) continue;
    const auto [at, added] = first_with_note.try_emplace(row.note, i);
    if (added) continue;
    sharing.emplace_back(i, at->second);
    row.note.clear();
  }
  std::map<std::string, std::vector<std::size_t>> lines_of_verb;
  for (const auto& row : document.rows) lines_of_verb[std::string(Unpadded(row.verb))].push_back(row.line);

  DataImage image = BuildImage(document);
  if (!document.issues.empty()) return image;
  for (const auto& [row, first] : sharing) {
    image.entries[row].NoteStart = image.entries[first].NoteStart;
    image.entries[row].NoteLength = image.entries[first].NoteLength;
  }
  for (const auto& [verb, lines] : lines_of_verb) {
    if (lines.size() < 2) continue;
    std::string where;
    for (const std::size_t line : lines) where += (where.empty() ? "lines " : ", ") + std::to_string(line);
    warnings.push_back({lines[1], "verb", QuoteInput(verb) + " given " + std::to_string(lines.size()) +
                                              " times (" + where + "); each is imported"});
  }
  SortEntries(image);
  return image;
}

void SortEntries(DataImage& image) {
  std::string list = image.VerbListBytes();
  const std::size_t count = image.entries.size();
  // More than the editor takes is refused by import, unsorted.
  if (count > static_cast<std::size_t>(std::numeric_limits<int16_t>::max())) return;
  auto records = std::span<uint8_t>(reinterpret_cast<uint8_t*>(list.data()), list.size());
  editor::SortForExitPass(records, static_cast<int16_t>(count));
  image = DataImage::FromFiles(list, std::move(image.notes));
}

}  // namespace tools
