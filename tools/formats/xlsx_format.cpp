#include "tools/formats/xlsx_format.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "tools/formats/xlsx_workbook.h"
#include "tools/model/entries_layout.h"
#include "tools/model/flag_letters.h"
#include "tools/model/glyph_table.h"
#include "tools/model/reader_text.h"
#include "tools/model/text_mapping.h"
#include "tools/model/plain_file.h"
#include "tools/model/tool_error.h"
#include "tools/model/unpadded_field.h"
#include "tools/model/xlsx_library.h"
#include "tools/model/zip_archive.h"

namespace tools {
namespace {

// A header row of more cells names a column twice or one the layout lacks.
constexpr std::size_t kMostHeaderCells = 64;

// The widths of the columns, in characters: the verb's and the flags'
// fields whole, the definition and the note as much as a screen shows.
constexpr std::array<double, kEntryColumns.size()> kColumnWidths = {24, 14, 50, 60};

// libxlsxwriter writes to a file by name: a folder of our own, made fresh
// and removed with all in it, holds the workbook and the library's
// temporary files until the workbook is copied out.
class PrivateFolder {
 public:
  PrivateFolder() {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = base != nullptr && *base != '\0' ? base : "/tmp";
    pattern += "/verbtool-xlsx-XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    if (::mkdtemp(name.data()) == nullptr)
      throw ToolError(pattern + ": cannot make a temporary folder for the workbook: " + std::strerror(errno));
    path_ = name.data();
  }
  ~PrivateFolder() {
    if (DIR* dir = ::opendir(path_.c_str())) {
      while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..") ::unlink((path_ + "/" + name).c_str());
      }
      ::closedir(dir);
    }
    ::rmdir(path_.c_str());
  }
  PrivateFolder(const PrivateFolder&) = delete;
  PrivateFolder& operator=(const PrivateFolder&) = delete;

  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

[[noreturn]] void Fail(const XlsxLibrary& xlsx, lxw_error error) {
  std::string message = "the xlsx workbook cannot be written: ";
  message += xlsx.error_text(error);
  throw ToolError(message);
}

class SheetWriter {
 public:
  SheetWriter(const ExportSource& source, const Cp437Codec& codec, const std::string& path, const std::string& folder)
      : xlsx_(LoadXlsxLibrary()), source_(source), glyphs_(ReaderGlyphs(codec)), folder_(folder) {
    lxw_workbook_options options{};
    options.tmpdir = folder_.data();
    workbook_ = xlsx_.new_workbook(path.c_str(), &options);
    if (workbook_ == nullptr) throw ToolError(path + ": the xlsx workbook cannot be made");
    sheet_ = xlsx_.add_worksheet(workbook_, "entries");
    lxw_format* bold = xlsx_.add_format(workbook_);
    if (sheet_ == nullptr || bold == nullptr) throw ToolError("the xlsx workbook cannot be made");
    xlsx_.set_bold(bold);
    for (std::size_t c = 0; c < kEntryColumns.size(); ++c) {
      const auto column = static_cast<lxw_col_t>(c);
      Check(xlsx_.set_column(sheet_, column, column, kColumnWidths[c], nullptr));
      Check(xlsx_.write_string(sheet_, 0, column, std::string(kEntryColumns[c]).c_str(), bold));
    }
    // The header stays in view as the rows scroll.
    xlsx_.freeze_panes(sheet_, 1, 0);
  }
  ~SheetWriter() {
    if (workbook_ != nullptr) xlsx_.free_workbook(workbook_);
  }
  SheetWriter(const SheetWriter&) = delete;
  SheetWriter& operator=(const SheetWriter&) = delete;

  void Row(EntryView entry) {
    if (IsBlankField(entry.Verb())) return;
    // The editor holds far fewer entries than a sheet has rows.
    const auto row = static_cast<lxw_row_t>(++rows_);
    Text(row, kVerbColumn, Unpadded(entry.Verb()));
    char letters[FlagLetterTable::kMaxSize];
    const auto size = static_cast<std::size_t>(letters_.Write(letters, entry.Flags()) - letters);
    text_.assign(letters, size);
    Cell(row, kFlagsColumn);
    Text(row, kDefinitionColumn, Unpadded(entry.Definition()));
    Text(row, kNoteColumn, source_.NoteOf(entry, scratch_));
  }

  void Finish() {
    lxw_workbook* workbook = workbook_;
    workbook_ = nullptr;
    Check(xlsx_.close_workbook(workbook));  // frees it, written or not
  }

 private:
  void Check(lxw_error error) const {
    if (error != LXW_NO_ERROR) Fail(xlsx_, error);
  }

  void Text(lxw_row_t row, std::size_t column, std::string_view bytes) {
    text_.resize(bytes.size() * GlyphTable::kRoomPerByte);
    text_.resize(static_cast<std::size_t>(glyphs_.Write(text_.data(), bytes) - text_.data()));
    Cell(row, column);
  }

  // Always a string cell: never a formula nor a number, whatever it begins with.
  void Cell(lxw_row_t row, std::size_t column) {
    EscapeLookalikes();
    Check(xlsx_.write_string(sheet_, row, static_cast<lxw_col_t>(column), text_.c_str(), nullptr));
  }

  // Office text stands for a character as _xHHHH_; text that reads so by
  // itself has its underscore written as _x005F_, so that it comes back as
  // typed (here and in other spreadsheets).
  void EscapeLookalikes() {
    std::size_t at = text_.find("_x");
    if (at == std::string::npos) return;
    auto hex = [](char c) {
      return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
    };
    std::string escaped;
    std::size_t from = 0;
    bool any = false;
    for (; at != std::string::npos; at = text_.find("_x", at + 1)) {
      if (at + 7 > text_.size() || text_[at + 6] != '_' || !hex(text_[at + 2]) || !hex(text_[at + 3]) ||
          !hex(text_[at + 4]) || !hex(text_[at + 5]))
        continue;
      escaped.append(text_, from, at - from);
      escaped += "_x005F";
      from = at;
      any = true;
    }
    if (!any) return;
    escaped.append(text_, from, std::string::npos);
    text_ = std::move(escaped);
  }

  const XlsxLibrary& xlsx_;
  const ExportSource& source_;
  const GlyphTable glyphs_;
  const FlagLetterTable letters_;
  std::string folder_;
  lxw_workbook* workbook_ = nullptr;
  lxw_worksheet* sheet_ = nullptr;
  std::size_t rows_ = 0;
  std::string scratch_, text_;
};

}  // namespace

void WriteEntriesXlsxTo(const ExportSource& source, const Cp437Codec& codec, const ExportSettings&,
                        std::ostream& out) {
  const PrivateFolder folder;
  const std::string path = folder.path() + "/entries.xlsx";
  {
    SheetWriter writer(source, codec, path, folder.path());
    source.ReadEntries([&](std::size_t, EntrySpan block) {
      for (std::size_t k = 0; k < block.size(); ++k) writer.Row(block[k]);
    });
    writer.Finish();
  }
  const std::string workbook = ReadPlainFile(path);
  out.write(workbook.data(), static_cast<std::streamsize>(workbook.size()));
}

bool LooksLikeXlsx(std::string_view bytes) { return ZipArchive::LooksLikeZip(bytes); }

ImportDocument ReadEntriesXlsx(std::string_view bytes, const Cp437Codec& codec, const ImportSettings& settings) {
  ImportDocument doc;
  std::vector<XlsxRow> rows;
  try {
    rows = ReadXlsxFirstSheet(bytes);
  } catch (const XlsxError& error) {
    doc.Issue(1, "", std::string("not a readable xlsx workbook: ") + error.what());
    return doc;
  }
  if (rows.empty()) {
    doc.Issue(1, "", "no header row (the first row names the columns: verb, flags, definition, note)");
    return doc;
  }
  const auto names = XlsxFields(rows.front(), kMostHeaderCells);
  if (!names) {
    doc.Issue(rows.front().number, "", "a header cell in column " + XlsxColumnName(rows.front().cells.back().column) +
                                           ", past the columns of the layout: verb, flags, definition, note");
    return doc;
  }
  const auto header = ReadEntriesHeader(*names, rows.front().number, doc);
  if (!header) return doc;
  for (const auto& problem : rows.front().problems)
    doc.Issue(rows.front().number, "", "header cell " + XlsxColumnName(problem.column) + ": " + problem.message);
  std::optional<TextMapping> mapping;
  if (settings.map_text) mapping.emplace(codec);
  const CellDecoder decode = [&](std::string_view cell, std::string& error) {
    if (!mapping) return codec.FromUtf8(cell, error);
    const std::string mapped = mapping->Map(cell);
    return codec.FromUtf8(mapped, error);
  };
  // A problem is named by the column's header where the header has one.
  auto column_name = [&](std::size_t column) {
    for (std::size_t c = 0; c < kEntryColumns.size(); ++c)
      if (header->place[c] == column) return std::string(kEntryColumns[c]);
    return "column " + XlsxColumnName(column);
  };
  for (std::size_t r = 1; r < rows.size(); ++r) {
    const XlsxRow& row = rows[r];
    for (const auto& problem : row.problems) doc.Issue(row.number, column_name(problem.column), problem.message);
    if (!row.problems.empty()) continue;
    // A cell past the header's columns is the row's error, named as the
    // other formats name it, without the columns between held.
    if (const auto fields = XlsxFields(row, header->fields)) {
      AddEntriesRow(*header, *fields, row.number, decode, doc);
    } else {
      const std::size_t width = row.cells.back().column + 1;
      doc.Issue(row.number, "", std::to_string(width) + " fields, more than the " + std::to_string(header->fields) +
                                    " columns of the header row");
    }
  }
  if (mapping) doc.summary = MappedSummary(mapping->mapped());
  return doc;
}

}  // namespace tools
