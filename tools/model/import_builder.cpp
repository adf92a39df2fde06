/*
 * Turns the rows of an import document into the entries and notes of a data image. Each row adds
 * exactly one entry, so an entry's index is also its row's index, which the later steps rely on.
 * Rows may append to the notes as they go; only when all are in is the padding added, and only
 * then are notes with explicit windows compared and edited. Problems are added to the document's
 * issues and the work goes on, so one run can report many of them.
 */
#include "tools/model/import_builder.h"

#include <cstdint>
#include <limits>
#include <optional>
#include <string_view>

#include "editor/verb_flags.h"
#include "tools/model/note_edits.h"
#include "tools/model/quote_input.h"

namespace tools {
namespace {

// Strips blanks only; a tab or line break stays and makes ParseInteger refuse the text.
std::string_view TrimSpaces(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

// A decimal integer within [low, high]; blanks around it are allowed.
std::optional<int64_t> ParseInteger(std::string_view text, int64_t low, int64_t high) {
  text = TrimSpaces(text);
  bool negative = false;
  if (!text.empty() && text.front() == '-') {
    negative = true;
    text.remove_prefix(1);
  }
  // At most 18 digits, leading zeros included, cannot overflow int64_t, so the loop needs no check
  // of its own. A lone "-" is empty by now and is refused too.
  if (text.empty() || text.size() > 18) return std::nullopt;
  int64_t value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  if (negative) value = -value;
  if (value < low || value > high) return std::nullopt;
  return value;
}

std::string Range(int64_t low, int64_t high) {
  return "a whole number from " + std::to_string(low) + " to " + std::to_string(high) + " expected";
}

constexpr int64_t kInt16Min = std::numeric_limits<int16_t>::min();
constexpr int64_t kInt16Max = std::numeric_limits<int16_t>::max();
constexpr int64_t kInt32Min = std::numeric_limits<int32_t>::min();
constexpr int64_t kInt32Max = std::numeric_limits<int32_t>::max();
constexpr int64_t kFlagsMax = 65535;  // the 16 bits read as unsigned are taken too

// A note given beside explicit window numbers, kept until the notes are complete enough to compare
// it.
struct NoteCheck {
  std::size_t entry;  // index into the image's entries
  std::size_t line;
  std::string text;
};

class Builder {
 public:
  explicit Builder(ImportDocument& document) : doc_(document) {}

  DataImage Build() {
    image_.notes = doc_.notes;
    for (std::size_t i = 0; i < doc_.rows.size(); ++i) AddRow(doc_.rows[i], i + 1);
    // A tail of a whole record or more would read back as another entry.
    if (doc_.tail.size() >= editor::VerbRecord::kSize)
      doc_.Issue(doc_.tail_line, "tail", "a partial record holds fewer than 96 bytes, not " +
                                             std::to_string(doc_.tail.size()));
    image_.tail = doc_.tail;
    PadForLastByteWindows();
    TakeNoteEdits();
    // Moves the image out, so a Builder is good for one Build.
    return std::move(image_);
  }

 private:
  void AddRow(const ImportRow& row, std::size_t number) {
    editor::VerbRecord record;
    if (row.unreadable) {  // already reported; the row still holds its number
      // An empty record holds the place, so the rows after it keep their numbers.
      image_.entries.push_back(record);
      return;
    }
    if (!row.entry.empty()) {
      const auto given = ParseInteger(row.entry, 1, kInt32Max);
      if (!given || static_cast<std::size_t>(*given) != number)
        doc_.Issue(row.line, "entry",
                   "entry number " + QuoteInput(row.entry) + " where " + std::to_string(number) +
                       " was expected (rows are numbered in order; the field may be left empty)");
    }
    if (row.verb.size() > editor::VerbRecord::kVerbSize)
      doc_.Issue(row.line, "verb", "longer than 24 characters (" + std::to_string(row.verb.size()) + ")");
    record.SetVerb(row.verb);
    if (row.definition.size() > editor::VerbRecord::kDefinitionSize)
      doc_.Issue(row.line, "definition",
                 "longer than 64 characters (" + std::to_string(row.definition.size()) + ")");
    record.SetDefinition(row.definition);
    record.Flags = Flags(row);
    // Must come before the push_back: PlaceNote takes the current size of `entries` as this row's
    // index.
    PlaceNote(row, record);
    image_.entries.push_back(record);
  }

  int16_t Flags(const ImportRow& row) {
    int letters = 0;
    for (const char c : row.letters) {
      if (c == ' ') continue;
      const auto flag = editor::FlagOfLetter(c);
      if (!flag) {
        doc_.Issue(row.line, "letters", QuoteInput(row.letters) + " holds a character other than the flag letters A to N");
        return 0;
      }
      // Flags 0 and 2 give 1 | 4 = 5; a repeated letter changes nothing.
      letters |= 1 << *flag;
    }
    if (TrimSpaces(row.flags).empty()) return static_cast<int16_t>(letters);
    const auto number = ParseInteger(row.flags, kInt16Min, kFlagsMax);
    if (!number) {
      doc_.Issue(row.line, "flags", QuoteInput(row.flags) + ": " + Range(kInt16Min, kFlagsMax));
      return 0;
    }
    // The signed and unsigned spellings meet here: -1 and 65535 both become 0xFFFF.
    const auto bits = static_cast<uint16_t>(*number);
    // Only the bits in kFlagBits are compared, since letters cannot express the others; those are
    // still kept in the result.
    if (!TrimSpaces(row.letters).empty() && (bits & editor::kFlagBits) != letters)
      doc_.Issue(row.line, "letters",
                 QuoteInput(row.letters) + " does not match flags " + QuoteInput(row.flags) + " (give one of them, or both alike)");
    return static_cast<int16_t>(bits);
  }

  // Chooses the window from what the row gives: neither number appends the note, "=" looks for its
  // text in the notes, both numbers are taken as they stand, and one alone is an issue. After an
  // issue the record's window is left unset.
  void PlaceNote(const ImportRow& row, editor::VerbRecord& record) {
    const std::string_view start = TrimSpaces(row.note_start);
    const std::string_view length = TrimSpaces(row.note_length);
    if (start.empty() && length.empty()) {
      if (row.note.empty()) return;  // no note
      if (!FitsWindow(row)) return;
      // Windows count from 1: with 100 bytes of notes so far, the new note starts at 101. The
      // start must be taken before the text is appended.
      record.NoteStart = static_cast<int32_t>(image_.notes.size() + 1);
      record.NoteLength = static_cast<int16_t>(row.note.size());
      image_.notes += row.note;
      placed_.push_back(image_.entries.size());
      return;
    }
    if (start == "=") {
      if (row.note.empty()) {
        doc_.Issue(row.line, "note", "notestart \"=\" needs the note text to look for");
        return;
      }
      if (!length.empty()) {
        const auto given = ParseInteger(length, kInt16Min, kInt16Max);
        // A negative length becomes a huge unsigned number here and so never matches.
        if (!given || static_cast<std::size_t>(*given) != row.note.size()) {
          doc_.Issue(row.line, "notelength",
                     QuoteInput(row.note_length) + " is not the note's length " + std::to_string(row.note.size()) +
                         " (it may be left empty)");
          return;
        }
      }
      if (!FitsWindow(row)) return;
      // The search covers the notes given whole and those appended by earlier rows, not later
      // ones; the first match wins.
      const std::size_t at = image_.notes.find(row.note);
      // The start is at + 1, which must still fit int32_t.
      if (at == std::string::npos || at >= static_cast<std::size_t>(kInt32Max)) {
        doc_.Issue(row.line, "note", "notestart is \"=\" but the text is not in the notes file so far");
        return;
      }
      record.NoteStart = static_cast<int32_t>(at + 1);
      record.NoteLength = static_cast<int16_t>(row.note.size());
      placed_.push_back(image_.entries.size());
      return;
    }
    if (start.empty() || length.empty()) {
      doc_.Issue(row.line, start.empty() ? "notestart" : "notelength",
                 "missing: give notestart and notelength both, or leave both empty to append the note");
      return;
    }
    const auto start_value = ParseInteger(start, kInt32Min, kInt32Max);
    if (!start_value) {
      doc_.Issue(row.line, "notestart", QuoteInput(row.note_start) + ": " + Range(kInt32Min, kInt32Max) + " (or \"=\")");
      return;
    }
    const auto length_value = ParseInteger(length, kInt16Min, kInt16Max);
    if (!length_value) {
      doc_.Issue(row.line, "notelength", QuoteInput(row.note_length) + ": " + Range(kInt16Min, kInt16Max));
      return;
    }
    record.NoteStart = static_cast<int32_t>(*start_value);
    record.NoteLength = static_cast<int16_t>(*length_value);
    // Comparing has to wait, because later rows may still append text that this window reaches. An
    // empty note asks for no comparison, so it does not clear the window's text.
    if (!row.note.empty()) checks_.push_back({image_.entries.size(), row.line, row.note});
  }

  // Guards the narrowing casts in PlaceNote: the length must fit int16_t and a start just past the
  // present notes int32_t.
  bool FitsWindow(const ImportRow& row) {
    if (row.note.size() > static_cast<std::size_t>(kInt16Max)) {
      doc_.Issue(row.line, "note", "longer than 32767 characters");
      return false;
    }
    if (image_.notes.size() + 1 > static_cast<std::size_t>(kInt32Max)) {
      doc_.Issue(row.line, "note", "the notes file would grow past 2147483647 bytes");
      return false;
    }
    return true;
  }

  // The editor does not load a window that starts on the notes file's last
  // byte; a one-character note placed there gets a blank after it.
  void PadForLastByteWindows() {
    for (const std::size_t i : placed_) {
      const auto& record = image_.entries[i];
      // As starts count from 1, a start equal to the size is the last byte: start 10 in 10 bytes.
      // One blank makes the size 11 and serves every such window, hence the return. Windows given
      // as explicit numbers are not in `placed_` and cause no padding.
      if (record.NoteLength > 0 && static_cast<std::size_t>(record.NoteStart) == image_.notes.size()) {
        image_.notes.push_back(' ');
        return;
      }
    }
  }

  // A note given beside explicit window numbers that differs from what the
  // editor shows for that window is the user's edit of it; an unedited
  // note keeps its window exactly.
  void TakeNoteEdits() {
    std::vector<NoteEdit> edits;
    // Runs parallel to `edits`, so that an edit's index also finds its input line.
    std::vector<std::size_t> lines;
    for (const auto& check : checks_) {
      const auto& record = image_.entries[check.entry];
      if (DataImage::LoadNoteWindow(image_.notes, record) == check.text) continue;
      if (check.text.size() > static_cast<std::size_t>(kInt16Max)) {
        doc_.Issue(check.line, "note", "longer than 32767 characters");
        continue;
      }
      edits.push_back({check.entry, check.text});
      lines.push_back(check.line);
    }
    // All edits are placed together after the last comparison, so no comparison sees text that
    // another edit added.
    const NoteEditResult placed = PlaceNoteEdits(image_, edits);
    for (const std::size_t e : placed.unplaced)
      doc_.Issue(lines[e], "note", "the edited note would grow the notes file past 2147483647 bytes");
    // These are entry indexes, not edit indexes as in `unplaced`; one entry per row makes them
    // valid for `rows`.
    for (const std::size_t i : placed.disturbed)
      doc_.Issue(doc_.rows[i].line, "notelength",
                 "the window reaches past the end of the notes file, where the edited notes go, and would show "
                 "them; shorten it, or leave notestart and notelength empty");
    doc_.note_edits = edits.size();
  }

  ImportDocument& doc_;
  DataImage image_;
  std::vector<std::size_t> placed_;  // entries whose window this import chose
  std::vector<NoteCheck> checks_;
};

}  // namespace

DataImage BuildImage(ImportDocument& document) { return Builder(document).Build(); }

}  // namespace tools
