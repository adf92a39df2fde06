/*
 * Writes entries as a JSON array of objects, and reads such an array into an import document. The
 * writer takes blocks of entries from the source and fills an output buffer, reserving room for
 * each entry before writing it through a bare pointer. The reader treats each object's member
 * names as a header row and its strings as the cells below it, then hands both to the layout's
 * shared functions. Problems become issues of the document, and a bad object does not stop the
 * ones after it.
 */
#include "tools/formats/entries_json_format.h"

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "tools/formats/json_reader.h"
#include "tools/model/entries_layout.h"
#include "tools/model/mapped_cells.h"
#include "tools/model/flag_letters.h"
#include "tools/model/glyph_table.h"
#include "tools/model/json_text.h"
#include "tools/model/output_buffer.h"
#include "tools/model/quote_input.h"
#include "tools/model/reader_text.h"
#include "tools/model/unpadded_field.h"

namespace tools {
namespace {

// Room for one entry without its note. The names and punctuation written below take 46 bytes,
// within the 96; verb and definition are counted at full field size.
constexpr std::size_t kRowRoom =
    96 + FlagLetterTable::kMaxSize +
    (editor::VerbRecord::kVerbSize + editor::VerbRecord::kDefinitionSize) * GlyphTable::kRoomPerByte;

std::string_view WithoutByteOrderMark(std::string_view text) {
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  return text;
}

}  // namespace

void WriteEntriesJsonTo(const ExportSource& source, const Cp437Codec& codec, const ExportSettings&, std::ostream& out) {
  const GlyphTable glyphs = JsonGlyphs(codec);
  const FlagLetterTable letters;
  std::string scratch;
  OutputBuffer buffer(out);
  bool first = true;
  buffer.Append('[');
  source.ReadEntries([&](std::size_t, EntrySpan block) {
    for (std::size_t k = 0; k < block.size(); ++k) {
      const EntryView e = block[k];
      // Skipped before `first` is read or changed, so a blank entry leaves no stray comma.
      if (IsBlankField(e.Verb())) continue;
      const std::string_view note = source.NoteOf(e, scratch);
      // The note's length varies, so its room is added for each entry; nothing checks the writes
      // through `at` before Commit.
      char* at = buffer.Reserve(kRowRoom + note.size() * GlyphTable::kRoomPerByte);
      at = Put(at, first ? "\n  {\"verb\":" : ",\n  {\"verb\":");
      first = false;
      at = WriteJsonString(at, Unpadded(e.Verb()), glyphs);
      at = Put(at, ",\"flags\":\"");
      at = letters.Write(at, e.Flags());
      at = Put(at, "\",\"definition\":");
      at = WriteJsonString(at, Unpadded(e.Definition()), glyphs);
      at = Put(at, ",\"note\":");
      at = WriteJsonString(at, note, glyphs);
      *at++ = '}';
      buffer.Commit(at);
    }
  });
  // With no entry written the opening bracket is closed at once, giving [].
  buffer.Append(first ? "]\n" : "\n]\n");
  buffer.Flush();
}

// Looks at the first character after white space only, so a broken array is still claimed and
// ReadEntriesJson reports what is wrong.
bool LooksLikeEntriesJson(std::string_view text) {
  text = WithoutByteOrderMark(text);
  const std::size_t first = text.find_first_not_of(" \t\r\n");
  return first != std::string_view::npos && text[first] == '[';
}

ImportDocument ReadEntriesJson(std::string_view text, const Cp437Codec& codec, const ImportSettings& settings) {
  ImportDocument doc;
  JsonValue top;
  try {
    top = ParseJson(WithoutByteOrderMark(text));
  } catch (const JsonError& error) {
    doc.Issue(error.line(), "", std::string("not valid JSON: ") + error.what());
    return doc;
  }
  if (top.kind != JsonValue::Kind::kArray) {
    doc.Issue(top.line, "", std::string("an array of entry objects expected, found ") + top.KindName());
    return doc;
  }
  const MappedCells cells(codec, settings, [&codec](std::string_view cell, std::string& error) {
    return codec.FromUtf8(cell, error);
  });
  const CellDecoder& decode = cells.decoder();
  for (const JsonValue& item : top.items) {
    if (item.kind != JsonValue::Kind::kObject) {
      doc.Issue(item.line, "", std::string("an entry object expected, found ") + item.KindName());
      continue;
    }
    // Each object is a header and its row at once.
    std::vector<std::string> names, fields;
    // The loop goes on after a bad member, so an object with two numbers gets two issues before it
    // is dropped.
    bool read = true;
    for (const auto& [name, value] : item.members) {
      if (value.kind != JsonValue::Kind::kString) {
        doc.Issue(value.line, name, std::string("a string expected, found ") + value.KindName());
        read = false;
      }
      names.push_back(name);
      fields.push_back(value.text);
    }
    if (!read) continue;
    // The header is worked out anew for each object, since objects may order their members
    // differently or leave some out.
    if (const auto header = ReadEntriesHeader(names, item.line, doc))
      AddEntriesRow(*header, fields, item.line, decode, doc);
  }
  cells.Summarize(doc);
  return doc;
}

}  // namespace tools
