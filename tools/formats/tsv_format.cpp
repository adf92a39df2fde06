/*
 * Writes the verb list and notes file as tab-separated lines, and reads such text back into an
 * ImportDocument. Writing sends the rows, then a tail if there is one, then the notes through a
 * single OutputBuffer that is flushed last. Reading takes one line at a time and sorts it by its
 * first character: '#' is skipped, '@' opens a section, and anything else is a row. A problem is
 * noted with its line number and reading goes on, so one pass reports them all.
 */
#include "tools/formats/tsv_format.h"

#include <ostream>
#include <vector>

#include "tools/model/dump_row.h"
#include "tools/model/escaped_text.h"
#include "tools/model/output_buffer.h"
#include "tools/model/quote_input.h"

namespace tools {
namespace {
constexpr std::string_view kNotesSection = "@notes";
constexpr std::string_view kTailSection = "@tail";

// The fields number one more than the tabs, so "a\t\tb" gives "a", "" and "b", and an empty line
// gives one empty field. They are views into `line`.
std::vector<std::string_view> SplitTabs(std::string_view line) {
  std::vector<std::string_view> fields;
  std::size_t from = 0;
  for (;;) {
    const std::size_t tab = line.find('\t', from);
    fields.push_back(line.substr(from, tab == std::string_view::npos ? std::string_view::npos : tab - from));
    if (tab == std::string_view::npos) return fields;
    from = tab + 1;
  }
}
}  // namespace

void WriteTsvTo(const ExportSource& source, const Cp437Codec& codec, std::ostream& out) {
  OutputBuffer buffer(out);
  // A comment line that names the form, then the column names commented.
  std::string header_start = "# ";
  header_start += kFormatName;
  header_start += ": the verb list and notes file of verbed; see verbtool(1)\n#";
  const GlyphTable glyphs = TsvGlyphs(codec);
  const std::string tail = WriteDumpRows(source, header_start, '\t', "\n", WriteTsvText, glyphs, buffer);
  auto section = [&](std::string_view name, std::string_view text) {
    // The 2 is for the tab and the newline; the text is given its largest growth, since the writes
    // below check no bounds.
    char* at = buffer.Reserve(name.size() + 2 + text.size() * GlyphTable::kRoomPerByte);
    at = Put(at, name);
    *at++ = '\t';
    at = WriteTsvText(at, text, glyphs, TrailingBlanks::kEscape);
    *at++ = '\n';
    buffer.Commit(at);
  };
  if (!tail.empty()) section(kTailSection, tail);
  // Each chunk becomes a @notes line of its own; ReadTsv joins them again in order.
  ForEachNotesChunk(source, [&](std::string_view chunk) { section(kNotesSection, chunk); });
  buffer.Flush();
}

ImportDocument ReadTsv(std::string_view text, const Cp437Codec& codec) {
  ImportDocument doc;
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);  // a byte order mark
  std::size_t line_number = 0;
  // On failure `into` keeps what it held and the issue is noted here.
  auto decode = [&](std::string_view field, const char* name, std::string& into) {
    std::string error;
    if (auto bytes = DecodeTsvText(field, codec, error)) {
      into = std::move(*bytes);
      return true;
    }
    doc.Issue(line_number, name, error);
    return false;
  };
  while (!text.empty()) {
    ++line_number;
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    // A last line without a newline leaves `end` at npos: it is taken whole and the loop ends.
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty() || line.front() == '#') continue;

    const auto fields = SplitTabs(line);
    if (line.front() == '@') {
      const std::string_view section = fields[0];
      if (section != kNotesSection && section != kTailSection) {
        doc.Issue(line_number, "", "unknown section " + QuoteInput(section) + " (@notes and @tail are known)");
        continue;
      }
      const char* name = section == kNotesSection ? "notes" : "tail";
      if (fields.size() != 2) {
        doc.Issue(line_number, name, "one tab and the text expected after " + std::string(section));
        continue;
      }
      if (section == kNotesSection) {
        std::string chunk;
        decode(fields[1], name, chunk);
        doc.notes += chunk;
      } else if (doc.tail_line != 0) {
        doc.Issue(line_number, name, "a second @tail line (the first is on line " + std::to_string(doc.tail_line) + ")");
      } else {
        // Set before decoding, so that a tail that cannot be decoded still counts as the first.
        doc.tail_line = line_number;
        decode(fields[1], name, doc.tail);
      }
      continue;
    }

    if (fields.size() != kColumnNames.size()) {
      doc.Issue(line_number, "",
                std::to_string(kColumnNames.size()) + " tab-separated fields expected, found " +
                    std::to_string(fields.size()));
      continue;
    }
    ImportRow row;
    row.line = line_number;
    row.entry = fields[0];
    // Each result is kept apart rather than chained with &&, so that every bad field of the row
    // gets its own issue.
    const bool verb_read = decode(fields[1], kColumnNames[1], row.verb);
    row.letters = fields[2];
    row.flags = fields[3];
    row.note_start = fields[4];
    row.note_length = fields[5];
    const bool note_read = decode(fields[6], kColumnNames[6], row.note);
    const bool definition_read = decode(fields[7], kColumnNames[7], row.definition);
    row.unreadable = !(verb_read && note_read && definition_read);
    doc.rows.push_back(std::move(row));
  }
  return doc;
}

}  // namespace tools
