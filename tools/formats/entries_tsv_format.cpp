#include "tools/formats/entries_tsv_format.h"

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "tools/model/entries_layout.h"
#include "tools/model/text_mapping.h"
#include "tools/model/escaped_text.h"
#include "tools/model/flag_letters.h"
#include "tools/model/glyph_table.h"
#include "tools/model/output_buffer.h"
#include "tools/model/reader_text.h"
#include "tools/model/unpadded_field.h"

namespace tools {
namespace {

// A row's room but for its note.
constexpr std::size_t kRowRoom =
    16 + FlagLetterTable::kMaxSize +
    (editor::VerbRecord::kVerbSize + editor::VerbRecord::kDefinitionSize) * GlyphTable::kRoomPerByte;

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

class RowWriter {
 public:
  RowWriter(const ExportSource& source, const Cp437Codec& codec, std::ostream& out)
      : source_(source), glyphs_(TsvGlyphs(codec)), buffer_(out) {
    for (std::size_t i = 0; i < kEntryColumns.size(); ++i) {
      if (i > 0) buffer_.Append('\t');
      buffer_.Append(kEntryColumns[i]);
    }
    buffer_.Append('\n');
  }

  void Row(EntryView entry) {
    if (IsBlankField(entry.Verb())) return;
    const std::string_view note = source_.NoteOf(entry, scratch_);
    char* at = buffer_.Reserve(kRowRoom + note.size() * GlyphTable::kRoomPerByte);
    at = WriteTsvText(at, Unpadded(entry.Verb()), glyphs_, TrailingBlanks::kDrop);
    *at++ = '\t';
    at = letters_.Write(at, entry.Flags());
    *at++ = '\t';
    at = WriteTsvText(at, Unpadded(entry.Definition()), glyphs_, TrailingBlanks::kDrop);
    *at++ = '\t';
    at = WriteTsvText(at, note, glyphs_, TrailingBlanks::kEscape);
    *at++ = '\n';
    buffer_.Commit(at);
  }

  void Finish() { buffer_.Flush(); }

 private:
  const ExportSource& source_;
  const GlyphTable glyphs_;
  const FlagLetterTable letters_;
  OutputBuffer buffer_;
  std::string scratch_;
};

}  // namespace

void WriteEntriesTsvTo(const ExportSource& source, const Cp437Codec& codec, const ExportSettings&, std::ostream& out) {
  RowWriter writer(source, codec, out);
  source.ReadEntries([&](std::size_t, EntrySpan block) {
    for (std::size_t k = 0; k < block.size(); ++k) writer.Row(block[k]);
  });
  writer.Finish();
}

void WriteEntriesTsvList(const ExportSource& source, EntrySpan entries, const Cp437Codec& codec, std::ostream& out) {
  RowWriter writer(source, codec, out);
  for (std::size_t k = 0; k < entries.size(); ++k) writer.Row(entries[k]);
  writer.Finish();
}

bool LooksLikeEntriesTsv(std::string_view text) { return IsEntriesHeader(SplitTabs(FirstLine(text))); }

ImportDocument ReadEntriesTsv(std::string_view text, const Cp437Codec& codec, const ImportSettings& settings) {
  ImportDocument doc;
  std::optional<EntriesHeader> header;
  bool header_seen = false;
  std::optional<TextMapping> mapping;
  if (settings.map_text) mapping.emplace(codec);
  const CellDecoder decode = [&](std::string_view cell, std::string& error) {
    if (!mapping) return DecodeTsvText(cell, codec, error);
    const std::string mapped = mapping->Map(cell);
    return DecodeTsvText(mapped, codec, error);
  };
  std::size_t line_number = 0;
  while (!text.empty()) {
    ++line_number;
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    if (line.ends_with('\r')) line.remove_suffix(1);
    if (!header_seen) {
      if (line.empty()) continue;
      header_seen = true;
      header = ReadEntriesHeader(SplitTabs(line), line_number, doc);
      if (!header) return doc;
      continue;
    }
    AddEntriesRow(*header, SplitTabs(line), line_number, decode, doc);
  }
  if (!header_seen) doc.Issue(1, "", "no header line (the first line names the columns: verb, flags, definition, note)");
  if (mapping) doc.summary = MappedSummary(mapping->mapped());
  return doc;
}

}  // namespace tools
