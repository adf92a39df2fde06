#pragma once
// Data for the export formats: every byte value, text that markup and
// spreadsheets treat specially, and the entries a reader's format leaves out.
#include <cstdint>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "common/verb_entry.h"
#include "tools/formats/export_formats.h"
#include "tools/model/data_image.h"
#include "tools/model/export_source.h"

namespace tools_test {

// `image` in the format named, written as the program writes a folder.
inline std::string Exported(std::string_view format, const tools::DataImage& image,
                            const tools::ExportSettings& settings = {}) {
  std::ostringstream out;
  tools::FindExportFormat(format)->write(tools::ImageSource(image), tools::Cp437Codec(), settings, out);
  return std::move(out).str();
}

inline std::string EveryByte() {
  std::string bytes;
  for (int b = 0; b < 256; ++b) bytes.push_back(static_cast<char>(b));
  return bytes;
}

// Verbs and definitions made of every byte value, markup in the text, a
// formula in every text field, windows of every kind, a trailing partial
// record holding every byte.
inline tools::DataImage AwkwardImage() {
  using testing_support::Entry;
  const std::string all = EveryByte();
  std::string notes = all + "<script>alert(\"x\")</script> & ]]> \r\n=SUM(A1) \"quoted, with comma\"  ";
  const auto length = static_cast<int32_t>(notes.size());
  std::vector<editor::VerbRecord> entries;
  for (std::size_t k = 0; k < 11; ++k) {
    editor::VerbRecord r;
    for (std::size_t j = 0; j < editor::VerbRecord::kVerbSize; ++j) r.Verb[j] = all[(k * 24 + j) % 256];
    for (std::size_t j = 0; j < editor::VerbRecord::kDefinitionSize; ++j) r.Definition[j] = all[(k * 64 + j + 7) % 256];
    r.Flags = static_cast<int16_t>(k * 1489);
    r.NoteStart = static_cast<int32_t>(k * 23 + 1);
    r.NoteLength = static_cast<int16_t>(k * 31);
    entries.push_back(r);
  }
  entries.push_back(Entry("<b>bold</b> & \"q\"", 0x3FFF, 257, 40, "=HYPERLINK(\"http://x\") ]]>"));
  entries.push_back(Entry("=cmd|' /C calc'!A0", -1, length - 3, 10, "+1, -1, @x"));
  entries.push_back(Entry("-ieren", 1, length, 1, "@SUM(1)"));
  entries.push_back(Entry("~gelöscht", 5, 1, 5, "deleted"));
  entries.push_back(Entry("", 0, 0, 0, "blank verb"));
  auto zeros = Entry("", 0);
  zeros.Verb = std::string("ab\0c", 4) + std::string(20, '\0');
  zeros.Definition = std::string("x\0y  ", 5) + std::string(59, '\0');
  entries.push_back(zeros);
  return tools::DataImage{entries, std::string("t\0\\ \xFF,\"", 7) + all.substr(120, 31) + " ", notes};
}

}  // namespace tools_test
