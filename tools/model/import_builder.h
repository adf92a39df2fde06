#pragma once
// What an import file says, row by row, and the rules that turn it into the
// two data files.  The TSV and JSON readers fill an ImportDocument; text
// fields arrive as bytes, number fields as the text the file gave.
#include <array>
#include <cstddef>
#include <string>
#include <vector>

#include "tools/model/data_image.h"

namespace tools {

// Column names of an entry row, in TSV order; also the JSON member names.
inline constexpr std::array<const char*, 8> kColumnNames = {
    "entry", "verb", "letters", "flags", "notestart", "notelength", "note", "definition",
};
inline constexpr const char* kFormatName = "verbtool 1";

struct ImportIssue {
  std::size_t line = 0;
  std::string field;  // a column or section name; empty for the line as a whole
  std::string message;
};

struct ImportRow {
  std::size_t line = 0;
  std::string entry, verb, letters, flags, note_start, note_length, note, definition;
  bool unreadable = false;  // a text field could not be read; reported already
  // The entries layout's columns the row gives: bit i for column i of
  // kEntryColumns (tools/model/entries_layout.h); 0 for the other layouts.
  unsigned columns = 0;
};

struct ImportDocument {
  std::vector<ImportRow> rows;
  std::string notes;  // the notes file as the input gives it whole
  std::string tail;   // bytes after the last whole record
  std::size_t tail_line = 0;
  std::vector<ImportIssue> issues;
  // Entries left out of a lexicon file (LIFT, MDF) that the dictionary
  // cannot hold, each named (`field`: the verb as the file has it), and the
  // reader's count of what it read; shown, but not errors.
  std::vector<ImportIssue> skipped;
  std::string summary;
  // Entries whose note text differed from the notes file at the window
  // they name, taken as the user's edit (BuildImage counts them).
  std::size_t note_edits = 0;

  void Issue(std::size_t line, std::string field, std::string message) {
    issues.push_back({line, std::move(field), std::move(message)});
  }
};

// The data files that `document` describes.  Problems are added to
// document.issues; the image is only to be written when there are none.
// A note given beside explicit window numbers that the window does not
// show is an edit: the entry gets that text (PlaceNoteEdits).
DataImage BuildImage(ImportDocument& document);

}  // namespace tools
