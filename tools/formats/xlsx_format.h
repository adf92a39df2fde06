#pragma once
// The entries layout (tools/model/entries_layout.h) as an xlsx workbook, for
// spreadsheets: one sheet, the header row and one row per entry, every
// cell a text cell holding each byte as its code page 437 glyph (byte 0 as
// the blank the editor shows).  A text cell is never taken for a formula or
// a number, so "+ Dativ", "-ge-", "=" and "@" show as typed, and the
// spreadsheet needs no charset to be told.  Written with libxlsxwriter;
// read back by the first sheet's header row (XlsxWorkbook).
#include <iosfwd>
#include <string_view>

#include "tools/model/cp437_codec.h"
#include "tools/model/export_settings.h"
#include "tools/model/export_source.h"
#include "tools/model/import_builder.h"
#include "tools/model/import_settings.h"

namespace tools {

// Every entry but those with a blank verb, in the file's order.  Throws
// ToolError when the workbook cannot be written.
void WriteEntriesXlsxTo(const ExportSource& source, const Cp437Codec& codec, const ExportSettings& settings,
                        std::ostream& out);
// Any of the columns in any order, as the first sheet's header row says;
// the rows' numbers are the lines of the problems.
ImportDocument ReadEntriesXlsx(std::string_view bytes, const Cp437Codec& codec, const ImportSettings& settings);
// Whether `bytes` are a zip archive, as every xlsx workbook is.
bool LooksLikeXlsx(std::string_view bytes);

}  // namespace tools
