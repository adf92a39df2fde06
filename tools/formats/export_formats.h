#pragma once
// The export formats by name: one row per format, with its writer and,
// for the formats that import takes back, its reader.  A new format is one
// new row in export_formats.cpp.
#include <iosfwd>
#include <span>
#include <string>
#include <string_view>

#include "tools/model/cp437_codec.h"
#include "tools/model/export_settings.h"
#include "tools/model/export_source.h"
#include "tools/model/import_builder.h"
#include "tools/model/import_settings.h"

namespace tools {

struct ExportFormat {
  std::string_view name;
  void (*write)(const ExportSource& source, const Cp437Codec& codec, const ExportSettings& settings,
                std::ostream& out);
  // nullptr for a format that import does not take.
  ImportDocument (*read)(std::string_view text, const Cp437Codec& codec, const ImportSettings& settings);
  // Whether an import file is in this format; nullptr for the format taken
  // when no other says yes.
  bool (*looks_like)(std::string_view text);
  // Whether import gives back what the export wrote, byte for byte; the
  // lexicon formats (lift, mdf) give back the entries as readers see them.
  bool lossless = false;
  // The ending of a file name (after the dot, any case) that says an
  // import file is in this format whatever its text; empty for none.
  std::string_view extension = {};
  std::string_view other_extension = {};
  // "dump" for the two files whole, "entries" for one row per entry
  // (tools/model/entries_layout.h); empty for the formats with one layout.
  std::string_view layout = {};
  // Bytes that are no text (xlsx), which export does not send to a terminal.
  bool binary = false;
};

// Every format and layout, the default (tsv) first; a format's default
// layout is its first row.
std::span<const ExportFormat> ExportFormats();
// nullptr for an unknown name.  A format of two layouts is given in
// `layout` ("dump" or "entries"); empty: its default layout.
const ExportFormat* FindExportFormat(std::string_view name, std::string_view layout = "dump");
// The reader an import file is read with: the format whose extension the
// name ends in, or else the format its text looks like.
const ExportFormat& ImportFormatOf(std::string_view path, std::string_view text);
// "tsv, json or ..." for messages and help, each format once.
std::string ExportFormatNames(std::string_view last_separator);

}  // namespace tools
