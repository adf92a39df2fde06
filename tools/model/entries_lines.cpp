/*
 * Writes the entries layout as text, a header line and then a line per entry with a verb. Both
 * WriteEntriesLines overloads drive the same LineWriter and differ only in where the entries come
 * from. Constructing the writer puts out the header, Line adds an entry, and Finish has to come
 * last to flush what is still buffered.
 */
#include "tools/model/entries_lines.h"

#include <string>

#include "editor/verb_record.h"
#include "tools/model/entries_layout.h"
#include "tools/model/flag_letters.h"
#include "tools/model/output_buffer.h"
#include "tools/model/reader_text.h"
#include "tools/model/unpadded_field.h"

namespace tools {
namespace {

// A line's room but for its note: the separators, the line end, what a
// form adds to a field (CSV's quotes), the letters and the two fixed
// fields at the longest text a byte has.
constexpr std::size_t kLineRoom =
    32 + FlagLetterTable::kMaxSize +
    (editor::VerbRecord::kVerbSize + editor::VerbRecord::kDefinitionSize) * GlyphTable::kRoomPerByte;

// Keeps references to the source, the form and the glyphs, so these must outlive it; each writer
// lives within a single call.
class LineWriter {
 public:
  LineWriter(const ExportSource& source, const EntriesLines& form, const GlyphTable& glyphs, std::ostream& out)
      : source_(source), form_(form), glyphs_(glyphs), buffer_(out) {
    buffer_.Append(form_.start);
    for (std::size_t i = 0; i < kEntryColumns.size(); ++i) {
      if (i > 0) buffer_.Append(form_.separator);
      buffer_.Append(kEntryColumns[i]);
    }
    buffer_.Append(form_.line_end);
  }

  void Line(EntryView entry) {
    if (IsBlankField(entry.Verb())) return;
    const std::string_view note = source_.NoteOf(entry, scratch_);
    // Reserves the longest the line can get, because the field writers below advance a bare
    // pointer and check no bounds.
    char* at = buffer_.Reserve(kLineRoom + form_.line_end.size() + note.size() * GlyphTable::kRoomPerByte);
    at = form_.field(at, Unpadded(entry.Verb()), glyphs_, TrailingBlanks::kDrop);
    *at++ = form_.separator;
    at = letters_.Write(at, entry.Flags());
    *at++ = form_.separator;
    // An all-blank definition comes out as an empty field; its separators are written all the
    // same, so the columns stay in step.
    at = form_.field(at, Unpadded(entry.Definition()), glyphs_, TrailingBlanks::kDrop);
    *at++ = form_.separator;
    at = form_.field(at, note, glyphs_, TrailingBlanks::kEscape);
    buffer_.Commit(Put(at, form_.line_end));
  }

  void Finish() { buffer_.Flush(); }

 private:
  const ExportSource& source_;
  const EntriesLines& form_;
  const GlyphTable& glyphs_;
  const FlagLetterTable letters_;
  OutputBuffer buffer_;
  // Handed to NoteOf for each entry, so a note's view has to be used up within its own Line call.
  std::string scratch_;
};

}  // namespace

void WriteEntriesLines(const ExportSource& source, const EntriesLines& form, const GlyphTable& glyphs,
                       std::ostream& out) {
  LineWriter writer(source, form, glyphs, out);
  // The block's first index is ignored, as this layout has no row numbers, and the partial record
  // that ReadEntries returns is dropped.
  source.ReadEntries([&](std::size_t, EntrySpan block) {
    for (std::size_t k = 0; k < block.size(); ++k) writer.Line(block[k]);
  });
  writer.Finish();
}

void WriteEntriesLines(const ExportSource& source, EntrySpan entries, const EntriesLines& form,
                       const GlyphTable& glyphs, std::ostream& out) {
  LineWriter writer(source, form, glyphs, out);
  for (std::size_t k = 0; k < entries.size(); ++k) writer.Line(entries[k]);
  writer.Finish();
}

}  // namespace tools
