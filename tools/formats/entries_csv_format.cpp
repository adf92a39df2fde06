#include "tools/formats/entries_csv_format.h"

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "tools/formats/csv_text.h"
#include "tools/model/entries_layout.h"
#include "tools/model/text_mapping.h"
#include "tools/model/flag_letters.h"
#include "tools/model/glyph_table.h"
#include "tools/model/output_buffer.h"
#include "tools/model/reader_text.h"
#include "tools/model/unpadded_field.h"

namespace tools {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr std::string_view kLineEnd = "\r\n";

std::string_view WithoutByteOrderMark(std::string_view text) {
  if (text.starts_with(kByteOrderMark)) text.remove_prefix(kByteOrderMark.size());
  return text;
}

class RowWriter {
 public:
  RowWriter(const ExportSource& source, const Cp437Codec& codec, std::ostream& out)
      : source_(source), glyphs_(ReaderGlyphs(codec)), buffer_(out) {
    buffer_.Append(kByteOrderMark);
    for (std::size_t i = 0; i < kEntryColumns.size(); ++i) {
      if (i > 0) buffer_.Append(',');
      buffer_.Append(kEntryColumns[i]);
    }
    buffer_.Append(kLineEnd);
  }

  void Row(EntryView entry) {
    if (IsBlankField(entry.Verb())) return;
    Cell(Unpadded(entry.Verb()));
    buffer_.Append(',');
    char letters[FlagLetterTable::kMaxSize];
    buffer_.Append(std::string_view(letters, static_cast<std::size_t>(letters_.Write(letters, entry.Flags()) - letters)));
    buffer_.Append(',');
    Cell(Unpadded(entry.Definition()));
    buffer_.Append(',');
    Cell(source_.NoteOf(entry, scratch_));
    buffer_.Append(kLineEnd);
  }

  void Finish() { buffer_.Flush(); }

 private:
  // In quotes when it holds a comma or a quote, or starts with a character
  // that starts a formula: a spreadsheet told to take quoted cells as text
  // (LibreOffice's import option) then shows it as typed.  Unquoted or not,
  // LibreOffice 7.4 by default evaluates it, so this is no guard alone.
  void Cell(std::string_view bytes) {
    text_.resize(bytes.size() * GlyphTable::kRoomPerByte);
    text_.resize(static_cast<std::size_t>(glyphs_.Write(text_.data(), bytes) - text_.data()));
    const bool formula = !text_.empty() && (text_[0] == '=' || text_[0] == '+' || text_[0] == '-' || text_[0] == '@');
    if (formula && text_.find_first_of(",\"") == std::string::npos) {
      buffer_.Append('"');
      buffer_.Append(text_);
      buffer_.Append('"');
    } else {
      buffer_.Append(QuoteCsvField(text_));
    }
  }

  const ExportSource& source_;
  const GlyphTable glyphs_;
  const FlagLetterTable letters_;
  OutputBuffer buffer_;
  std::string scratch_, text_;
};

}  // namespace

void WriteEntriesCsvTo(const ExportSource& source, const Cp437Codec& codec, const ExportSettings&, std::ostream& out) {
  RowWriter writer(source, codec, out);
  source.ReadEntries([&](std::size_t, EntrySpan block) {
    for (std::size_t k = 0; k < block.size(); ++k) writer.Row(block[k]);
  });
  writer.Finish();
}

void WriteEntriesCsvList(const ExportSource& source, EntrySpan entries, const Cp437Codec& codec, std::ostream& out) {
  RowWriter writer(source, codec, out);
  for (std::size_t k = 0; k < entries.size(); ++k) writer.Row(entries[k]);
  writer.Finish();
}

bool LooksLikeEntriesCsv(std::string_view text) {
  text = WithoutByteOrderMark(text);
  std::vector<CsvProblem> problems;
  const std::size_t end = text.find_first_of("\r\n");
  const auto records = SplitCsv(text.substr(0, end), problems);
  return problems.empty() && records.size() == 1 && IsEntriesHeader(records[0].fields);
}

ImportDocument ReadEntriesCsv(std::string_view text, const Cp437Codec& codec, const ImportSettings& settings) {
  ImportDocument doc;
  std::vector<CsvProblem> problems;
  const auto records = SplitCsv(WithoutByteOrderMark(text), problems);
  for (const auto& problem : problems) doc.Issue(problem.line, "", problem.message);
  std::size_t at = 0;
  auto blank = [](const CsvRecord& record) {
    for (const auto& field : record.fields)
      if (!field.empty()) return false;
    return true;
  };
  while (at < records.size() && blank(records[at])) ++at;
  if (at == records.size()) {
    doc.Issue(1, "", "no header row (the first row names the columns: verb,flags,definition,note)");
    return doc;
  }
  const auto header = ReadEntriesHeader(records[at].fields, records[at].line, doc);
  if (!header) return doc;
  std::optional<TextMapping> mapping;
  if (settings.map_text) mapping.emplace(codec);
  const CellDecoder decode = [&](std::string_view cell, std::string& error) {
    if (!mapping) return codec.FromUtf8(cell, error);
    const std::string mapped = mapping->Map(cell);
    return codec.FromUtf8(mapped, error);
  };
  for (++at; at < records.size(); ++at) AddEntriesRow(*header, records[at].fields, records[at].line, decode, doc);
  if (mapping) doc.summary = MappedSummary(mapping->mapped());
  return doc;
}

}  // namespace tools
