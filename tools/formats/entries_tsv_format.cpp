/*
 * Writes and reads entries as lines of tab-separated fields. Writing gives the shared line writer
 * a tab, a line end and the TSV escaping. Reading takes the first non-empty line as the header,
 * then passes each later line with that header to AddEntriesRow. Detection and reading split lines
 * with the same function.
 */
#include "tools/formats/entries_tsv_format.h"

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "tools/model/entries_layout.h"
#include "tools/model/mapped_cells.h"
#include "tools/model/entries_lines.h"
#include "tools/model/escaped_text.h"

namespace tools {
namespace {

// There is one field more than there are tabs: an empty line gives one empty field, and "a\t"
// gives "a" and an empty one.
std::vector<std::string> SplitTabs(std::string_view line) {
  std::vector<std::string> fields;
  for (;;) {
    const std::size_t tab = line.find('\t');
    fields.emplace_back(line.substr(0, tab));
    if (tab == std::string_view::npos) return fields;
    line.remove_prefix(tab + 1);
  }
}

std::string_view FirstLine(std::string_view text) {
  text = text.substr(0, text.find('\n'));
  if (text.ends_with('\r')) text.remove_suffix(1);
  return text;
}

constexpr EntriesLines kLines{"", '\t', "\n", WriteTsvText};

}  // namespace

void WriteEntriesTsvTo(const ExportSource& source, const Cp437Codec& codec, const ExportSettings&, std::ostream& out) {
  WriteEntriesLines(source, kLines, TsvGlyphs(codec), out);
}

void WriteEntriesTsvList(const ExportSource& source, EntrySpan entries, const Cp437Codec& codec, std::ostream& out) {
  WriteEntriesLines(source, entries, kLines, TsvGlyphs(codec), out);
}

bool LooksLikeEntriesTsv(std::string_view text) { return IsEntriesHeader(SplitTabs(FirstLine(text))); }

ImportDocument ReadEntriesTsv(std::string_view text, const Cp437Codec& codec, const ImportSettings& settings) {
  ImportDocument doc;
  std::optional<EntriesHeader> header;
  bool header_seen = false;
  const MappedCells cells(codec, settings, [&codec](std::string_view cell, std::string& error) {
    return DecodeTsvText(cell, codec, error);
  });
  const CellDecoder& decode = cells.decoder();
  std::size_t line_number = 0;
  while (!text.empty()) {
    ++line_number;
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    // Without a final line feed `end` is npos: the line is the whole rest, and the text is emptied
    // to end the loop.
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    if (line.ends_with('\r')) line.remove_suffix(1);
    if (!header_seen) {
      // Empty lines before the header are skipped but counted, so issues name the line as an
      // editor shows it.
      if (line.empty()) continue;
      header_seen = true;
      header = ReadEntriesHeader(SplitTabs(line), line_number, doc);
      if (!header) return doc;
      continue;
    }
    AddEntriesRow(*header, SplitTabs(line), line_number, decode, doc);
  }
  // Reached without a header only when the text is empty or all its lines are; a refused header
  // has returned above.
  if (!header_seen) doc.Issue(1, "", "no header line (the first line names the columns: verb, flags, definition, note)");
  cells.Summarize(doc);
  return doc;
}

}  // namespace tools
