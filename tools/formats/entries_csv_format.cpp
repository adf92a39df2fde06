#include "tools/formats/entries_csv_format.h"

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "tools/formats/csv_text.h"
#include "tools/model/csv_cell.h"
#include "tools/model/entries_layout.h"
#include "tools/model/mapped_cells.h"
#include "tools/model/entries_lines.h"
#include "tools/model/glyph_table.h"
#include "tools/model/reader_text.h"

namespace tools {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr std::string_view kLineEnd = "\r\n";

std::string_view WithoutByteOrderMark(std::string_view text) {
  if (text.starts_with(kByteOrderMark)) text.remove_prefix(kByteOrderMark.size());
  return text;
}

// In quotes when it holds a comma or a quote, or starts with a character
// that starts a formula: a spreadsheet told to take quoted cells as text
// (LibreOffice's import option) then shows it as typed.  Unquoted or not,
// LibreOffice 7.4 by default evaluates it, so this is no guard alone.  The
// note is whole already, the other fields unpadded: nothing to drop.
char* WriteCell(char* out, std::string_view bytes, const GlyphTable& glyphs, TrailingBlanks) {
  char* const end = glyphs.Write(out, bytes);
  const bool formula = end != out && (*out == '=' || *out == '+' || *out == '-' || *out == '@');
  return QuoteCsvCell(out, end, formula);
}

constexpr EntriesLines kLines{kByteOrderMark, ',', kLineEnd, WriteCell};

}  // namespace

void WriteEntriesCsvTo(const ExportSource& source, const Cp437Codec& codec, const ExportSettings&, std::ostream& out) {
  WriteEntriesLines(source, kLines, ReaderGlyphs(codec), out);
}

void WriteEntriesCsvList(const ExportSource& source, EntrySpan entries, const Cp437Codec& codec, std::ostream& out) {
  WriteEntriesLines(source, entries, kLines, ReaderGlyphs(codec), out);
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
  const MappedCells cells(codec, settings, [&codec](std::string_view cell, std::string& error) {
    return codec.FromUtf8(cell, error);
  });
  const CellDecoder& decode = cells.decoder();
  for (++at; at < records.size(); ++at) AddEntriesRow(*header, records[at].fields, records[at].line, decode, doc);
  cells.Summarize(doc);
  return doc;
}

}  // namespace tools
