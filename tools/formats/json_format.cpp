/*
 * Writes the entries, the tail and the notes as one JSON object, and reads such an object back
 * into rows for import. Writing streams: each entry or notes chunk is formatted into reserved room
 * and committed before the next. Reading first parses the whole text into a tree and then walks
 * it. Faults in the tree are collected in the document with their lines, so one run can report
 * many; text that does not parse leaves a single issue and no rows.
 */
#include "tools/formats/json_format.h"

#include <cstdint>
#include <ostream>

#include "tools/formats/json_reader.h"
#include "tools/model/flag_letters.h"
#include "tools/model/json_text.h"
#include "tools/model/output_buffer.h"
#include "tools/model/quote_input.h"
#include "tools/model/unpadded_field.h"

namespace tools {
namespace {

// An entry's room but for its note: the names, the numbers, the letters
// and the two fixed fields at the longest text a byte has.
constexpr std::size_t kEntryRoom =
    192 + FlagLetterTable::kMaxSize +
    (editor::VerbRecord::kVerbSize + editor::VerbRecord::kDefinitionSize) * GlyphTable::kRoomPerByte;


// Fills the document from the parsed tree, taking members by name in whatever order they stand. A
// name given twice does not get this far, since the parser refuses it. The document and the codec
// are held by reference and must outlive the reader.
class Reader {
 public:
  Reader(ImportDocument& doc, const Cp437Codec& codec) : doc_(doc), codec_(codec) {}

  void Top(const JsonValue& top) {
    if (top.kind != JsonValue::Kind::kObject) {
      doc_.Issue(top.line, "", std::string("an object expected at the top, found ") + top.KindName());
      return;
    }
    for (const auto& [name, value] : top.members) {
      if (name == "format") {
        // A wrong value is reported but does not stop the walk, so faults further down show up in
        // the same run.
        if (value.kind != JsonValue::Kind::kString || value.text != kFormatName)
          doc_.Issue(value.line, name, std::string("\"") + kFormatName + "\" expected");
      } else if (name == "entries") {
        if (value.kind != JsonValue::Kind::kArray) {
          doc_.Issue(value.line, name, std::string("an array expected, found ") + value.KindName());
          continue;
        }
        for (const auto& item : value.items) Entry(item);
      } else if (name == "tail") {
        // The line is recorded even if Text then refuses the value.
        doc_.tail_line = value.line;
        Text(value, name, doc_.tail);
      } else if (name == "notes") {
        if (value.kind == JsonValue::Kind::kArray) {
          // Chunks are joined with nothing between them: ["ab","c"] gives "abc". Each is decoded
          // into a fresh string, because Text replaces its target; a null or refused chunk adds
          // nothing.
          for (const auto& chunk : value.items) {
            std::string bytes;
            Text(chunk, name, bytes);
            doc_.notes += bytes;
          }
        } else {
          Text(value, name, doc_.notes);
        }
      } else {
        doc_.Issue(value.line, "", "unknown member " + QuoteInput(name) +
                                       " (format, entries, tail and notes are known)");
      }
    }
  }

 private:
  // A text field: a string of glyphs, or null for an empty text.
  bool Text(const JsonValue& value, const std::string& name, std::string& into) {
    // Null leaves the target as it was, which for a new row is empty. A refused value leaves it
    // untouched too, and the result tells the two apart.
    if (value.kind == JsonValue::Kind::kNull) return true;
    if (value.kind != JsonValue::Kind::kString) {
      doc_.Issue(value.line, name, std::string("a string expected, found ") + value.KindName());
      return false;
    }
    std::string error;
    if (auto bytes = codec_.FromUtf8(value.text, error)) {
      into = std::move(*bytes);
      return true;
    }
    doc_.Issue(value.line, name, error);
    return false;
  }

  // A number field: a number, a string (as in the TSV form), or null.
  bool Number(const JsonValue& value, const std::string& name, std::string& into) {
    if (value.kind == JsonValue::Kind::kNull) return true;
    if (value.kind != JsonValue::Kind::kNumber && value.kind != JsonValue::Kind::kString) {
      doc_.Issue(value.line, name, std::string("a number or a string expected, found ") + value.KindName());
      return false;
    }
    // The number is kept as text and its range is not checked here. 5 and "5" both give "5", while
    // the string "007" keeps its zeros.
    into = value.text;
    return true;
  }

  void Entry(const JsonValue& item) {
    ImportRow row;
    row.line = item.line;
    if (item.kind != JsonValue::Kind::kObject) {
      doc_.Issue(item.line, "", std::string("an entry object expected, found ") + item.KindName());
      // An item that is no object still gets a row, so the rows stay in step with the items of the
      // array.
      row.unreadable = true;
      doc_.rows.push_back(std::move(row));
      return;
    }
    bool read = true;
    for (const auto& [name, value] : item.members) {
      // The &= still calls the function on its right when read is already false, so every faulty
      // member of an entry is reported, not just the first.
      if (name == "entry") read &= Number(value, name, row.entry);
      else if (name == "verb") read &= Text(value, name, row.verb);
      else if (name == "letters") read &= Text(value, name, row.letters);
      else if (name == "flags") read &= Number(value, name, row.flags);
      else if (name == "notestart") read &= Number(value, name, row.note_start);
      else if (name == "notelength") read &= Number(value, name, row.note_length);
      else if (name == "note") read &= Text(value, name, row.note);
      else if (name == "definition") read &= Text(value, name, row.definition);
      else {
        doc_.Issue(value.line, "", "unknown member " + QuoteInput(name) + " of an entry");
        read = false;
      }
    }
    // One refused or unknown member marks the whole row unreadable; the fields that could be read
    // are kept in it.
    row.unreadable = !read;
    doc_.rows.push_back(std::move(row));
  }

  ImportDocument& doc_;
  const Cp437Codec& codec_;
};

}  // namespace

void WriteJsonTo(const ExportSource& source, const Cp437Codec& codec, std::ostream& out) {
  // One entry and one chunk of the notes file to a line: a diff of two
  // exports shows what changed.
  OutputBuffer buffer(out);
  buffer.Append("{\n  \"format\": \"");
  buffer.Append(kFormatName);
  buffer.Append("\",\n  \"entries\": [");
  const GlyphTable glyphs = JsonGlyphs(codec);
  const FlagLetterTable letters;
  std::string scratch;
  // The comma goes before an entry, not after it, because a streaming writer does not know which
  // entry is the last and JSON allows no trailing comma. With no entries the array closes as "[]".
  bool none = true;
  const std::string tail = source.ReadEntries([&](std::size_t first, EntrySpan block) {
    for (std::size_t k = 0; k < block.size(); ++k) {
      const EntryView r = block[k];
      const std::string_view note = source.NoteOf(r, scratch);
      // Enough for the whole line: kEntryRoom covers all but the note, whose length varies, so it
      // is added here. The writes up to Commit do not check for space.
      char* at = buffer.Reserve(kEntryRoom + note.size() * GlyphTable::kRoomPerByte);
      at = Put(at, none ? "\n    {\"entry\":" : ",\n    {\"entry\":");
      none = false;
      // Entries are numbered from 1 across blocks: the first of a block that starts at index 100
      // gets 101.
      at = PutNumber(at, first + k + 1);
      at = Put(at, ",\"verb\":");
      at = WriteJsonString(at, WithoutTrailingBlanks(r.Verb()), glyphs);
      at = Put(at, ",\"letters\":\"");
      // The letters go out between plain quotes without escaping; the same flags follow as a
      // number.
      at = letters.Write(at, r.Flags());
      at = Put(at, "\",\"flags\":");
      at = PutNumber(at, r.Flags());
      at = Put(at, ",\"notestart\":");
      at = PutNumber(at, r.NoteStart());
      at = Put(at, ",\"notelength\":");
      at = PutNumber(at, r.NoteLength());
      at = Put(at, ",\"note\":");
      at = WriteJsonString(at, note, glyphs);
      at = Put(at, ",\"definition\":");
      at = WriteJsonString(at, WithoutTrailingBlanks(r.Definition()), glyphs);
      *at++ = '}';
      buffer.Commit(at);
    }
  });
  buffer.Append(none ? "],\n" : "\n  ],\n");
  // An empty tail is left out altogether. Its line can end in a comma because the notes member
  // always follows.
  if (!tail.empty()) {
    char* at = buffer.Reserve(16 + tail.size() * GlyphTable::kRoomPerByte);
    at = Put(at, "  \"tail\": ");
    at = WriteJsonString(at, tail, glyphs);
    buffer.Commit(Put(at, ",\n"));
  }
  buffer.Append("  \"notes\": [");
  bool first = true;
  // If no chunk comes, first stays true and the array closes on the same line as "[]".
  ForEachNotesChunk(source, [&](std::string_view chunk) {
    char* at = buffer.Reserve(8 + chunk.size() * GlyphTable::kRoomPerByte);
    at = Put(at, first ? "\n    " : ",\n    ");
    buffer.Commit(WriteJsonString(at, chunk, glyphs));
    first = false;
  });
  buffer.Append(first ? "]\n}\n" : "\n  ]\n}\n");
  buffer.Flush();
}

ImportDocument ReadJson(std::string_view text, const Cp437Codec& codec) {
  ImportDocument doc;
  // The byte order mark is no part of the JSON. It holds no line break, so removing it does not
  // shift the line numbers of the issues.
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  try {
    // The tree is a temporary that lives until Top returns, so the walk can hold references into
    // it. ParseJson throws before Top starts, also for a repeated member or too deep nesting.
    Reader(doc, codec).Top(ParseJson(text));
  } catch (const JsonError& error) {
    doc.Issue(error.line(), "", std::string("not valid JSON: ") + error.what());
  }
  return doc;
}

}  // namespace tools
