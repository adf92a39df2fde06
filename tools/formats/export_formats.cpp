#include "tools/formats/export_formats.h"

#include <array>

#include "tools/formats/csv_format.h"
#include "tools/formats/html_format.h"
#include "tools/formats/json_format.h"
#include "tools/formats/lift_format.h"
#include "tools/formats/lift_reader.h"
#include "tools/formats/mdf_format.h"
#include "tools/formats/tsv_format.h"

namespace tools {
namespace {

bool LooksLikeJson(std::string_view text) {
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  const std::size_t first = text.find_first_not_of(" \t\r\n");
  return first != std::string_view::npos && (text[first] == '{' || text[first] == '[');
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
  return kRead(text, codec);
}

constexpr std::array kFormats = {
    ExportFormat{"tsv", Tsv, Plain<ReadTsv>, nullptr, true},
    ExportFormat{"json", Json, Plain<ReadJson>, LooksLikeJson, true},
    // A spreadsheet may save a CSV file whose first row is no longer the
    // header; its name still says what it is, and the errors then say
    // what the CSV reader misses.
    ExportFormat{"csv", Csv, Plain<ReadCsv>, LooksLikeCsv, true, "csv"},
    ExportFormat{"lift", WriteLiftTo, ReadLift, LooksLikeLift, false, "lift"},
    ExportFormat{"mdf", WriteMdfTo, ReadMdf, LooksLikeMdf, false, "mdf", "sfm"},
    ExportFormat{"html", WriteHtmlTo, nullptr, nullptr},
};

}  // namespace

std::span<const ExportFormat> ExportFormats() { return kFormats; }

const ExportFormat* FindExportFormat(std::string_view name) {
  for (const auto& format : kFormats)
    if (format.name == name) return &format;
  return nullptr;
}

const ExportFormat& ImportFormatOf(std::string_view path, std::string_view text) {
  const std::size_t dot = path.rfind('.');
  if (dot != std::string_view::npos && path.find('/', dot) == std::string_view::npos) {
    std::string extension(path.substr(dot + 1));
    for (char& c : extension)
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    for (const auto& format : kFormats)
      if (format.read != nullptr && !extension.empty() &&
          (extension == format.extension || extension == format.other_extension))
        return format;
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
  return *fallback;
}

std::string ExportFormatNames(std::string_view last_separator) {
  std::string names;
  for (std::size_t i = 0; i < kFormats.size(); ++i) {
    if (i > 0) names += i + 1 == kFormats.size() ? last_separator : std::string_view(", ");
    names += kFormats[i].name;
  }
  return names;
}

}  // namespace tools
