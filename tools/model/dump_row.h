#pragma once
// One entry's row of the dump (the columns of kColumnNames), which its TSV
// and CSV forms write alike but for the separator and how a text field is
// escaped.
#include <cstddef>
#include <string>
#include <string_view>

#include "editor/verb_record.h"
#include "tools/model/entry_list.h"
#include "tools/model/escaped_text.h"
#include "tools/model/export_source.h"
#include "tools/model/flag_letters.h"
#include "tools/model/glyph_table.h"
#include "tools/model/import_builder.h"

namespace tools {

// The room a row needs but for its note, which needs
// GlyphTable::kRoomPerByte a byte more.
inline constexpr std::size_t kDumpRowRoom =
    128 + FlagLetterTable::kMaxSize +
    (editor::VerbRecord::kVerbSize + editor::VerbRecord::kDefinitionSize) * GlyphTable::kRoomPerByte;

// The row of `entry` (the `number`th of the list, from 1) and its `note`,
// the fields separated by `separator`, without a line end; returns the end.
char* WriteDumpRow(char* at, std::size_t number, EntryView entry, std::string_view note, char separator,
                   FieldWriter text, const GlyphTable& glyphs, const FlagLetterTable& letters);

class OutputBuffer;

// `header_start` and the column names, then the row of every entry of
// `source`'s list in order, each line ended by `line_end`; returns the
// partial record after the last entry.
std::string WriteDumpRows(const ExportSource& source, std::string_view header_start, char separator,
                          std::string_view line_end, FieldWriter text, const GlyphTable& glyphs, OutputBuffer& buffer);

}  // namespace tools
