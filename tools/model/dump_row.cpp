/*
 * Writes the dump: a header line, then one row per entry, straight into room reserved in the
 * output buffer. WriteDumpRows reserves the most a row can take, WriteDumpRow fills it through a
 * bare pointer without checking bounds, and Commit takes the end it returns.
 */
#include "tools/model/dump_row.h"

#include "tools/model/output_buffer.h"

namespace tools {

char* WriteDumpRow(char* at, std::size_t number, EntryView entry, std::string_view note, char separator,
                   FieldWriter text, const GlyphTable& glyphs, const FlagLetterTable& letters) {
  at = PutNumber(at, number);
  *at++ = separator;
  at = text(at, entry.Verb(), glyphs, TrailingBlanks::kDrop);
  *at++ = separator;
  at = letters.Write(at, entry.Flags());
  *at++ = separator;
  at = PutNumber(at, entry.Flags());
  *at++ = separator;
  at = PutNumber(at, entry.NoteStart());
  *at++ = separator;
  at = PutNumber(at, entry.NoteLength());
  *at++ = separator;
  // Blanks at the end of a note are part of its text and are escaped, while those of the verb and
  // the definition are padding and dropped.
  at = text(at, note, glyphs, TrailingBlanks::kEscape);
  *at++ = separator;
  return text(at, entry.Definition(), glyphs, TrailingBlanks::kDrop);
}

std::string WriteDumpRows(const ExportSource& source, std::string_view header_start, char separator,
                          std::string_view line_end, FieldWriter text, const GlyphTable& glyphs, OutputBuffer& buffer) {
  buffer.Append(header_start);
  for (std::size_t i = 0; i < kColumnNames.size(); ++i) {
    if (i > 0) buffer.Append(separator);
    buffer.Append(kColumnNames[i]);
  }
  buffer.Append(line_end);
  const FlagLetterTable letters;
  std::string scratch;
  return source.ReadEntries([&](std::size_t first, EntrySpan block) {
    for (std::size_t k = 0; k < block.size(); ++k) {
      const EntryView entry = block[k];
      // Fetched before the room is reserved, since the note's size decides how much the row needs.
      const std::string_view note = source.NoteOf(entry, scratch);
      char* at = buffer.Reserve(kDumpRowRoom + line_end.size() + note.size() * GlyphTable::kRoomPerByte);
      // Numbers run on across blocks: with first 100, the block's third entry (k = 2) is row 103.
      at = WriteDumpRow(at, first + k + 1, entry, note, separator, text, glyphs, letters);
      buffer.Commit(Put(at, line_end));
    }
  });
}

}  // namespace tools
