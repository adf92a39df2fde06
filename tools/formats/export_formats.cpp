/*
 * Keeps one constant table of formats and answers lookups by scanning it from the top, so the
 * order of the rows decides which one wins. Export finds a row by name and layout. Import goes by
 * the ending of the file name first and by the look of the text second. The rows hold plain
 * function pointers, and small adapters fit the writers and readers that take no settings. The
 * table lives for the whole run, so the pointers and references handed out stay valid.
 */
#include "tools/formats/export_formats.h"

#include <array>
#include <vector>

#include "tools/formats/csv_format.h"
#include "tools/formats/entries_csv_format.h"
#include "tools/formats/entries_json_format.h"
#include "tools/formats/entries_tsv_format.h"
#include "tools/formats/html_format.h"
#include "tools/formats/json_format.h"
#include "tools/formats/lift_format.h"
#include "tools/formats/lift_reader.h"
#include "tools/formats/mdf_format.h"
#include "tools/formats/tsv_format.h"
#include "tools/formats/xlsx_format.h"

namespace tools {
namespace {

// Tests just the first character after an optional byte order mark and white space. Broken JSON
// that starts with '{' is therefore still given to the JSON reader, which can say where it fails.
bool LooksLikeJson(std::string_view text) {
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  const std::size_t first = text.find_first_not_of(" \t\r\n");
  return first != std::string_view::npos && text[first] == '{';
}

void Tsv(const ExportSource& source, const Cp437Codec& codec, const ExportSettings&, std::ostream& out) {
  WriteTsvTo(source, codec, out);
}
void Json(const ExportSource& source, const Cp437Codec& codec, const ExportSettings&, std::ostream& out) {
  WriteJsonTo(source, codec, out);
}
void Csv(const ExportSource& source, const Cp437Codec& codec, const ExportSettings&, std::ostream& out) {
  WriteCsvTo(source, codec, out);
}

// The lossless formats take no settings.
template <ImportDocument (*kRead)(std::string_view, const Cp437Codec&)>
ImportDocument Plain(std::string_view text, const Cp437Codec& codec, const ImportSettings&) {
  // The reader is a template argument, so each instantiation is an ordinary function whose address
  // fits the table's read pointer.
  return kRead(text, codec);
}

// The first row has a reader and no looks_like, which makes it the fallback of ImportFormatOf.
// Rows of one name must stand next to each other, or ExportFormatNames would list the name twice.
constexpr std::array kFormats = {
    ExportFormat{"tsv", Tsv, Plain<ReadTsv>, nullptr, true, {}, {}, "dump"},
    ExportFormat{"tsv", WriteEntriesTsvTo, ReadEntriesTsv, LooksLikeEntriesTsv, false, {}, {}, "entries"},
    // The dump is an object, the entries an array.
    ExportFormat{"json", Json, Plain<ReadJson>, LooksLikeJson, true, {}, {}, "dump"},
    ExportFormat{"json", WriteEntriesJsonTo, ReadEntriesJson, LooksLikeEntriesJson, false, {}, {}, "entries"},
    // A spreadsheet may save a CSV file whose first row is no longer the
    // header; its name still says what it is, and the errors then say
    // what the entries reader misses.
    ExportFormat{"csv", WriteEntriesCsvTo, ReadEntriesCsv, LooksLikeEntriesCsv, false, "csv", {}, "entries"},
    ExportFormat{"csv", Csv, Plain<ReadCsv>, LooksLikeCsv, true, "csv", {}, "dump"},
    // A workbook holds the entries layout only.
    ExportFormat{"xlsx", WriteEntriesXlsxTo, ReadEntriesXlsx, LooksLikeXlsx, false, "xlsx", {}, "entries", true},
    ExportFormat{"lift", WriteLiftTo, ReadLift, LooksLikeLift, false, "lift"},
    ExportFormat{"mdf", WriteMdfTo, ReadMdf, LooksLikeMdf, false, "mdf", "sfm"},
    ExportFormat{"html", WriteHtmlTo, nullptr, nullptr},
};

}  // namespace

std::span<const ExportFormat> ExportFormats() { return kFormats; }

// An empty layout on either side matches. "csv" with "" gives the entries row, which comes first;
// "lift" with "dump" gives the lift row; "xlsx" with "dump" gives nullptr.
const ExportFormat* FindExportFormat(std::string_view name, std::string_view layout) {
  for (const auto& format : kFormats)
    if (format.name == name && (layout.empty() || format.layout.empty() || format.layout == layout)) return &format;
  return nullptr;
}

const ExportFormat& ImportFormatOf(std::string_view path, std::string_view text) {
  const std::size_t dot = path.rfind('.');
  // A slash after the last dot means the dot belongs to a directory, as in "my.dir/words", and the
  // name has no extension.
  if (dot != std::string_view::npos && path.find('/', dot) == std::string_view::npos) {
    std::string extension(path.substr(dot + 1));
    for (char& c : extension)
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    // Of a format's layouts, the one whose text it looks like, else the first.
    const ExportFormat* named = nullptr;
    for (const auto& format : kFormats) {
      // The test for an empty extension is needed: "words." would otherwise equal the empty
      // extension of the tsv and json rows.
      if (format.read == nullptr || extension.empty() ||
          (extension != format.extension && extension != format.other_extension))
        continue;
      if (format.looks_like != nullptr && format.looks_like(text)) return format;
      if (named == nullptr) named = &format;
    }
    // The extension wins even where no layout recognises the text.
    if (named != nullptr) return *named;
  }
  const ExportFormat* fallback = nullptr;
  for (const auto& format : kFormats) {
    if (format.read == nullptr) continue;
    if (format.looks_like == nullptr) {
      if (fallback == nullptr) fallback = &format;
    } else if (format.looks_like(text)) {
      return format;
    }
  }
  // Not null, since the first tsv row sets it unless another row has returned before.
  return *fallback;
}

std::string ExportFormatNames(std::string_view last_separator) {
  std::vector<std::string_view> distinct;
  for (const auto& format : kFormats)
    if (distinct.empty() || distinct.back() != format.name) distinct.push_back(format.name);
  std::string names;
  for (std::size_t i = 0; i < distinct.size(); ++i) {
    // With " or " as last separator the result is "tsv, json, csv, xlsx, lift, mdf or html".
    if (i > 0) names += i + 1 == distinct.size() ? last_separator : std::string_view(", ");
    names += distinct[i];
  }
  return names;
}

}  // namespace tools
