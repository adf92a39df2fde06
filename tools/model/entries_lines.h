#pragma once
// The entries layout (tools/model/entries_layout.h) as lines of text, which
// its TSV and CSV forms write alike but for the separator, the line end
// and how a text field is written: a header line naming the columns, then
// a line for each entry whose verb is not blank.
#include <iosfwd>
#include <string_view>

#include "tools/model/entry_list.h"
#include "tools/model/escaped_text.h"
#include "tools/model/export_source.h"
#include "tools/model/glyph_table.h"

namespace tools {

struct EntriesLines {
  std::string_view start;  // before the header line
  char separator = '\t';
  std::string_view line_end;
  // Writes the verb and the definition without their padding, the note
  // whole (TrailingBlanks::kEscape).
  FieldWriter field = nullptr;
};

// Every entry of `source`'s list in order.
void WriteEntriesLines(const ExportSource& source, const EntriesLines& form, const GlyphTable& glyphs,
                       std::ostream& out);
// `entries`, their notes read from `source`.
void WriteEntriesLines(const ExportSource& source, EntrySpan entries, const EntriesLines& form,
                       const GlyphTable& glyphs, std::ostream& out);

}  // namespace tools
