#include "tools/formats/csv_format.h"

#include <array>
#include <optional>
#include <ostream>
#include <vector>

#include "editor/verb_flags.h"
#include "tools/formats/csv_text.h"
#include "tools/model/escaped_text.h"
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
// a formula written as \xHH, which reads back as the same byte.
std::string CsvText(std::string_view bytes, const Cp437Codec& codec, TrailingBlanks trailing) {
  std::string text = EncodeTsvText(bytes, codec, trailing);
  if (!text.empty() && (text[0] == '=' || text[0] == '+' || text[0] == '-' || text[0] == '@')) {
    const auto byte = static_cast<uint8_t>(text[0]);
    text.replace(0, 1, std::string{'\\', 'x', kHex[byte >> 4], kHex[byte & 0xF]});
  }
  return QuoteCsvField(text);
}

void WriteRow(std::ostream& out, const std::array<std::string, kColumns>& fields) {
  std::string line;
  for (std::size_t i = 0; i < kColumns; ++i) {
    if (i > 0) line += ',';
    line += fields[i];
  }
  line += kLineEnd;
  out << line;
}

std::array<std::string, kColumns> SectionRow(std::string_view name, std::string text) {
  std::array<std::string, kColumns> fields;
  fields[kEntryColumn] = name;
  fields[kNoteColumn] = std::move(text);
  return fields;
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
  // The byte order mark tells spreadsheets that the text is UTF-8.
  out << kByteOrderMark;
  std::array<std::string, kColumns> header;
  for (std::size_t i = 0; i < kColumns; ++i) header[i] = kColumnNames[i];
  WriteRow(out, header);
  const auto& entries = source.entries();
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const auto& r = entries[i];
    WriteRow(out, {
                      std::to_string(i + 1),
                      CsvText(r.Verb, codec, TrailingBlanks::kDrop),
                      editor::FlagLetters(r.Flags),
                      std::to_string(r.Flags),
                      std::to_string(r.NoteStart),
                      std::to_string(r.NoteLength),
                      CsvText(source.NoteOf(r), codec, TrailingBlanks::kEscape),
                      CsvText(r.Definition, codec, TrailingBlanks::kDrop),
                  });
  }
  if (!source.tail().empty())
    WriteRow(out, SectionRow(kTailRow, CsvText(source.tail(), codec, TrailingBlanks::kEscape)));
  ForEachNotesChunk(source, [&](std::string_view chunk) {
    WriteRow(out, SectionRow(kNotesRow, CsvText(chunk, codec, TrailingBlanks::kEscape)));
  });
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
