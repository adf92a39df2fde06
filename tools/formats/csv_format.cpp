#include "tools/formats/csv_format.h"

#include <array>
#include <cstring>
#include <optional>
#include <ostream>
#include <vector>

#include "tools/formats/csv_text.h"
#include "tools/model/csv_cell.h"
#include "tools/model/dump_row.h"
#include "tools/model/escaped_text.h"
#include "tools/model/output_buffer.h"
#include "tools/model/quote_input.h"

namespace tools {
namespace {
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr std::string_view kLineEnd = "\r\n";
// The entry column of the rows that carry the notes file and the tail.
// Plain words: a cell starting with "@" is a formula to some spreadsheets.
constexpr std::string_view kNotesRow = "notes";
constexpr std::string_view kTailRow = "tail";

constexpr std::size_t kEntryColumn = 0;
constexpr std::size_t kNoteColumn = 6;
constexpr std::size_t kColumns = kColumnNames.size();

constexpr char kHex[] = "0123456789ABCDEF";

// A text field in the TSV escapes, with a first character that would start
// a formula written as \xHH, which reads back as the same byte; in quotes
// (QuoteCsvCell) when it holds a comma or a quote.  Written at `out`,
// which has room for 8 bytes and GlyphTable::kRoomPerByte per byte.
char* WriteCsvText(char* out, std::string_view bytes, const GlyphTable& tsv_glyphs, TrailingBlanks trailing) {
  char* const start = out;
  char* end = WriteTsvText(out, bytes, tsv_glyphs, trailing);
  if (end == start) return end;
  const char first = *start;
  if (first == '=' || first == '+' || first == '-' || first == '@') {
    // The glyph of these bytes is the byte itself.
    std::memmove(start + 4, start + 1, static_cast<std::size_t>(end - start - 1));
    const auto byte = static_cast<uint8_t>(first);
    start[0] = '\\';
    start[1] = 'x';
    start[2] = kHex[byte >> 4];
    start[3] = kHex[byte & 0xF];
    end += 3;
  }
  // No glyph holds a line end, and an escape no comma or quote.
  return QuoteCsvCell(start, end, false);
}

bool AllEmpty(const std::vector<std::string>& fields) {
  for (const auto& field : fields)
    if (!field.empty()) return false;
  return true;
}

std::string_view WithoutByteOrderMark(std::string_view text) {
  if (text.substr(0, kByteOrderMark.size()) == kByteOrderMark) text.remove_prefix(kByteOrderMark.size());
  return text;
}

}  // namespace

void WriteCsvTo(const ExportSource& source, const Cp437Codec& codec, std::ostream& out) {
  OutputBuffer buffer(out);
  const GlyphTable glyphs = TsvGlyphs(codec);
  // The byte order mark tells spreadsheets that the text is UTF-8.
  const std::string tail = WriteDumpRows(source, kByteOrderMark, ',', kLineEnd, WriteCsvText, glyphs, buffer);
  // The tail and the notes: the text in the note column, the others empty.
  auto section = [&](std::string_view name, std::string_view text) {
    char* at = buffer.Reserve(name.size() + 16 + text.size() * GlyphTable::kRoomPerByte);
    at = Put(at, name);
    for (std::size_t column = kEntryColumn + 1; column <= kNoteColumn; ++column) *at++ = ',';
    at = WriteCsvText(at, text, glyphs, TrailingBlanks::kEscape);
    for (std::size_t column = kNoteColumn + 1; column < kColumns; ++column) *at++ = ',';
    buffer.Commit(Put(at, kLineEnd));
  };
  if (!tail.empty()) section(kTailRow, tail);
  ForEachNotesChunk(source, [&](std::string_view chunk) { section(kNotesRow, chunk); });
  buffer.Flush();
}

bool LooksLikeCsv(std::string_view text) {
  text = WithoutByteOrderMark(text);
  // The first column's name, plain or quoted, and the comma after it.
  static_assert(std::string_view(kColumnNames[0]) == "entry");
  return text.starts_with("entry,") || text.starts_with("\"entry\",");
}

ImportDocument ReadCsv(std::string_view text, const Cp437Codec& codec) {
  ImportDocument doc;
  std::vector<CsvProblem> problems;
  const auto records = SplitCsv(WithoutByteOrderMark(text), problems);
  for (const auto& problem : problems) doc.Issue(problem.line, "", problem.message);

  std::size_t at = 0;
  while (at < records.size() && AllEmpty(records[at].fields)) ++at;
  if (at == records.size()) {
    doc.Issue(1, "", "no header row (the first row names the columns: entry,verb,letters,...)");
    return doc;
  }
  // Which field of a row holds which column.
  std::array<std::optional<std::size_t>, kColumns> place;
  const CsvRecord& header = records[at++];
  bool header_read = true;
  for (std::size_t f = 0; f < header.fields.size(); ++f) {
    const std::string& name = header.fields[f];
    std::size_t column = 0;
    while (column < kColumns && name != kColumnNames[column]) ++column;
    if (column == kColumns) {
      doc.Issue(header.line, "", "unknown column " + QuoteInput(name) + " in the header row");
      header_read = false;
    } else if (place[column]) {
      doc.Issue(header.line, "", "column " + QuoteInput(name) + " named twice in the header row");
      header_read = false;
    } else {
      place[column] = f;
    }
  }
  for (std::size_t column = 0; column < kColumns; ++column) {
    if (!place[column]) {
      doc.Issue(header.line, "", std::string("column \"") + kColumnNames[column] + "\" missing from the header row");
      header_read = false;
    }
  }
  if (!header_read) return doc;

  for (; at < records.size(); ++at) {
    const CsvRecord& record = records[at];
    if (AllEmpty(record.fields)) continue;  // spreadsheets leave empty rows behind
    if (record.fields.size() != header.fields.size()) {
      doc.Issue(record.line, "",
                std::to_string(header.fields.size()) + " fields expected, as in the header row, found " +
                    std::to_string(record.fields.size()));
      continue;
    }
    auto field = [&](std::size_t column) -> const std::string& { return record.fields[*place[column]]; };
    auto decode = [&](std::size_t column, std::string& into) {
      std::string error;
      if (auto bytes = DecodeTsvText(field(column), codec, error)) {
        into = std::move(*bytes);
        return true;
      }
      doc.Issue(record.line, kColumnNames[column], error);
      return false;
    };

    const std::string& entry = field(kEntryColumn);
    if (entry == kNotesRow || entry == kTailRow) {
      const char* name = entry == kNotesRow ? "notes" : "tail";
      bool others_empty = true;
      for (std::size_t column = 0; column < kColumns; ++column)
        if (column != kEntryColumn && column != kNoteColumn && !field(column).empty()) others_empty = false;
      if (!others_empty) {
        doc.Issue(record.line, name, std::string("a ") + name + " row holds its text in the note column only");
        continue;
      }
      std::string bytes;
      if (!decode(kNoteColumn, bytes)) continue;
      if (entry == kNotesRow) {
        doc.notes += bytes;
      } else if (doc.tail_line != 0) {
        doc.Issue(record.line, name, "a second tail row (the first is on line " + std::to_string(doc.tail_line) + ")");
      } else {
        doc.tail_line = record.line;
        doc.tail = std::move(bytes);
      }
      continue;
    }

    ImportRow row;
    row.line = record.line;
    row.entry = entry;
    const bool verb_read = decode(1, row.verb);
    row.letters = field(2);
    row.flags = field(3);
    row.note_start = field(4);
    row.note_length = field(5);
    const bool note_read = decode(6, row.note);
    const bool definition_read = decode(7, row.definition);
    row.unreadable = !(verb_read && note_read && definition_read);
    doc.rows.push_back(std::move(row));
  }
  return doc;
}

}  // namespace tools
