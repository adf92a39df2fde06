#pragma once
// The CSV form of the two data files (RFC 4180, UTF-8, for spreadsheets):
// a header row naming the columns, one row per entry, then the trailing
// partial record and the notes file whole, in rows whose entry column reads
// "tail" or "notes" and whose note column holds the text.  Text fields use
// the escapes of the TSV form, and a text that a spreadsheet would take for
// a formula (one starting with = + - @) has its first character escaped.
#include <iosfwd>
#include <string>
#include <string_view>

#include "tools/model/cp437_codec.h"
#include "tools/model/export_source.h"
#include "tools/model/import_builder.h"

namespace tools {

void WriteCsvTo(const ExportSource& source, const Cp437Codec& codec, std::ostream& out);
// Problems go to the document's issues.  The columns may come in any order;
// the header row says which is which.
ImportDocument ReadCsv(std::string_view text, const Cp437Codec& codec);
// True when the text starts with the header row of the CSV form.
bool LooksLikeCsv(std::string_view text);

}  // namespace tools
