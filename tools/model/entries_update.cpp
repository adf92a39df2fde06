/*
 * Applies rows of the entries layout to a copy of a dictionary. All rows are checked first; then
 * each entry whose verb has a row takes the given columns, unused rows become new entries, and the
 * result is sorted. Old note bytes are not rewritten: new notes go behind them and the records are
 * pointed there.
 */
#include "tools/model/entries_update.h"

#include <cstdint>
#include <limits>
#include <map>
#include <string>
#include <unordered_map>

#include "editor/verb_flags.h"
#include "tools/model/entries_image.h"
#include "tools/model/entries_layout.h"
#include "tools/model/quote_input.h"
#include "tools/model/unpadded_field.h"

namespace tools {
namespace {

// Keeps a note's start, which is the size before it plus 1, within int32_t, and leaves room for
// the blank that may be added at the very end.
constexpr std::size_t kMostNotes = static_cast<std::size_t>(std::numeric_limits<int32_t>::max()) - 2;

// Tests the bit that AddEntriesRow sets for a column: the note, column 3, is bit value 8.
bool Gives(const ImportRow& row, std::size_t column) { return (row.columns & (1u << column)) != 0; }

}  // namespace

// Leaves `old` untouched. A return from the middle hands back a half-updated image, so the caller
// must look at document.issues before using it.
EntriesUpdate UpdateEntries(const DataImage& old, ImportDocument& document) {
  EntriesUpdate update;
  // Every row checked as a new dictionary would check it; the records it
  // builds, one per row, give each row's fields as the data files hold them.
  ImportDocument checked = document;
  const DataImage rows = BuildImage(checked);
  document.issues = std::move(checked.issues);
  // Keyed without padding, so that a row's short verb meets the padded field of a record.
  std::map<std::string, std::size_t> row_of_verb;
  for (std::size_t i = 0; i < document.rows.size(); ++i) {
    const auto [at, added] = row_of_verb.try_emplace(std::string(Unpadded(document.rows[i].verb)), i);
    if (!added)
      document.Issue(document.rows[i].line, "verb",
                     QuoteInput(at->first) + " given again (first on line " +
                         std::to_string(document.rows[at->second].line) + "); give each verb once");
  }
  if (!document.issues.empty()) return update;

  update.image = old;
  DataImage& image = update.image;
  // An entry whose window already reaches past the end of the notes file
  // would show the notes appended there: refused, naming it, before any.
  const editor::VerbRecord* reaching = nullptr;
  // Start 8 and length 5 in 10 bytes of notes reach to 12, past the end. The finding matters only
  // once a note has to be appended; an update without new notes still goes through.
  for (const auto& record : old.entries)
    if (record.NoteLength > 0 && record.NoteStart > 0 &&
        static_cast<std::size_t>(record.NoteStart) - 1 + static_cast<std::size_t>(record.NoteLength) > old.notes.size()) {
      reaching = &record;
      break;
    }
  std::unordered_map<std::string, std::pair<int32_t, int16_t>> appended;  // note text -> its window
  // Points the record at a window holding the note: none for an empty note, the same one for a
  // text already appended in this run, else a new one at the end. Returns false once it has added
  // an issue, and the update then stops.
  auto place_note = [&](editor::VerbRecord& record, const std::string& note, std::size_t line) {
    if (note.empty()) {
      record.NoteStart = 0;
      record.NoteLength = 0;
      return true;
    }
    auto found = appended.find(note);
    if (found == appended.end()) {
      if (reaching != nullptr) {
        std::string text = "the note would go behind the end of the notes file, where the window of ";
        text += QuoteInput(Unpadded(reaching->Verb));
        text += " already reaches and would show it; verbtool check names that window";
        document.Issue(line, "note", text);
        return false;
      }
      if (image.notes.size() + note.size() > kMostNotes) {
        document.Issue(line, "note", "the notes file would grow past 2147483647 bytes");
        return false;
      }
      // Starts count from 1: behind 10 bytes of notes the new one starts at 11.
      const auto start = static_cast<int32_t>(image.notes.size() + 1);
      image.notes += note;
      found = appended.emplace(note, std::make_pair(start, static_cast<int16_t>(note.size()))).first;
    }
    record.NoteStart = found->second.first;
    record.NoteLength = found->second.second;
    return true;
  };

  std::vector<bool> used(document.rows.size(), false);
  for (auto& record : image.entries) {
    const auto it = row_of_verb.find(std::string(Unpadded(record.Verb)));
    if (it == row_of_verb.end()) {
      ++update.left;
      continue;
    }
    const ImportRow& row = document.rows[it->second];
    const editor::VerbRecord& given = rows.entries[it->second];
    // Already used means an earlier entry had the same verb, so three such entries give two
    // warnings.
    if (used[it->second])
      update.warnings.push_back({row.line, "verb", QuoteInput(it->first) + " is in the dictionary more than once; each entry takes the row"});
    used[it->second] = true;
    const editor::VerbRecord before = record;
    // Compared as the editor would show it. An equal note keeps its old window, so importing the
    // same rows again does not make the notes file grow.
    const std::string note_before = image.NoteOf(record);
    // Only the bits in kFlagBits come from the row; the record's other bits stay.
    if (Gives(row, kFlagsColumn))
      record.Flags = static_cast<int16_t>((static_cast<uint16_t>(record.Flags) & ~editor::kFlagBits) |
                                          (static_cast<uint16_t>(given.Flags) & editor::kFlagBits));
    if (Gives(row, kDefinitionColumn)) record.Definition = given.Definition;
    if (Gives(row, kNoteColumn) && row.note != note_before && !place_note(record, row.note, row.line)) return update;
    const bool same = record.Flags == before.Flags && record.Definition == before.Definition &&
                      record.NoteStart == before.NoteStart && record.NoteLength == before.NoteLength;
    ++(same ? update.left : update.changed);
  }
  for (std::size_t i = 0; i < document.rows.size(); ++i) {
    if (used[i]) continue;
    // The window in this record belongs to the notes built for `rows`, so it is cleared before
    // place_note sets one in the image.
    editor::VerbRecord record = rows.entries[i];
    record.NoteStart = 0;
    record.NoteLength = 0;
    if (!place_note(record, document.rows[i].note, document.rows[i].line)) return update;
    image.entries.push_back(record);
    ++update.added;
  }
  // A window of one byte on the file's last byte does not load.
  for (const auto& [note, window] : appended) {
    // Only a note at the very end can match, so one blank is enough: a one-byte note behind 10
    // bytes has start 11 and size 11, and the blank makes the size 12.
    if (window.second == 1 && static_cast<std::size_t>(window.first) == image.notes.size()) {
      image.notes.push_back(' ');
      break;
    }
  }
  SortEntries(image);
  return update;
}

}  // namespace tools
