/*
 * Writes the dictionary as MDF, the backslash-marked text Toolbox uses, and reads such text back.
 * WriteMdfTo puts each record straight into reserved buffer room. MdfReader::Read splits the text
 * into lines, Start collects the fields in fields_, and EndRecord turns them into one LexiconEntry
 * when the next \lx or the end of the text arrives. The flags line is the part both directions
 * must agree on. Read moves document_ out, so a reader serves one text.
 */
#include "tools/formats/mdf_format.h"

#include <ostream>
#include <string>
#include <vector>

#include "tools/model/flag_letters.h"
#include "tools/model/glyph_table.h"
#include "tools/model/lexicon_import.h"
#include "tools/model/output_buffer.h"
#include "tools/model/reader_text.h"

namespace tools {
namespace {

// A record's room but for its texts: the markers, the letters, the number.
constexpr std::size_t kRecordRoom = 80 + FlagLetterTable::kMaxSize;

// Line ends are not included, so callers deal with "\r" themselves.
bool IsSpace(char c) { return c == ' ' || c == '\t'; }

std::string_view TrimSpace(std::string_view text) {
  while (!text.empty() && IsSpace(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsSpace(text.back())) text.remove_suffix(1);
  return text;
}

// With the mark left in place the first line would not begin with a backslash, and its marker
// would be missed.
std::string_view WithoutBom(std::string_view text) {
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  return text;
}

struct Field {
  std::string marker;  // with its backslash
  std::string value;
  std::size_t line = 0;
};

struct Sense {
  std::string part_of_speech;
  std::vector<std::string> definitions, glosses;
  // True as soon as a \de or \ge was seen, even one with an empty value.
  bool HasText() const { return !definitions.empty() || !glosses.empty(); }
  // Definitions win over glosses as a whole, the two are never mixed; several become "go; walk".
  std::string Text() const {
    const auto& texts = definitions.empty() ? glosses : definitions;
    std::string joined;
    for (const auto& text : texts) joined += (joined.empty() ? "" : "; ") + text;
    return joined;
  }
};

class MdfReader {
 public:
  MdfReader(const Cp437Codec& codec, const ImportSettings& settings)
      : settings_(settings), import_(codec, document_) {}

  ImportDocument Read(std::string_view text) {
    text = WithoutBom(text);
    std::size_t line = 0;
    bool open = false;  // a field that a following line may continue
    // A text ending in a line end gives one last empty row, and an empty text gives a single one;
    // the break below ends the loop in both cases.
    for (std::size_t at = 0; at <= text.size();) {
      std::size_t end = text.find('\n', at);
      if (end == std::string_view::npos) end = text.size();
      std::string_view row = text.substr(at, end - at);
      at = end + 1;
      ++line;
      if (!row.empty() && row.back() == '\r') row.remove_suffix(1);
      // Only a backslash in the first column starts a field; an indented one is taken as continued
      // text.
      if (!row.empty() && row.front() == '\\') {
        std::size_t space = 0;
        while (space < row.size() && !IsSpace(row[space])) ++space;
        // "\lx  go " gives the marker "\lx" and the value "go"; a marker alone gives an empty
        // value.
        Start({std::string(row.substr(0, space)), std::string(TrimSpace(row.substr(space))), line});
        open = true;
      } else if (TrimSpace(row).empty()) {
        // A blank line closes the field, so unmarked text after it is reported and not joined on.
        open = false;
      } else if (open && !fields_.empty()) {
        // Toolbox wraps a long field onto the lines after its marker.
        auto& value = fields_.back().value;
        if (!value.empty()) value += ' ';
        value += TrimSpace(row);
      } else {
        import_.Unused("text without a marker");
      }
      if (end == text.size()) break;
    }
    // No \lx follows the last record, so it has to be closed here.
    EndRecord();
    import_.Summarize("");
    return std::move(document_);
  }

 private:
  void Start(Field field) {
    if (field.marker == "\\lx") {
      // The previous record must be finished before this \lx goes into fields_, which holds one
      // record at a time.
      EndRecord();
      seen_record_ = true;
    } else if (!seen_record_) {
      // The header and the settings Toolbox keeps before the first record.
      if (field.marker.rfind("\\_", 0) != 0) import_.Unused(field.marker);
      return;
    }
    fields_.push_back(std::move(field));
  }

  void EndRecord() {
    // The case at the first \lx and in a text without records.
    if (fields_.empty()) return;
    import_.Read();
    LexiconEntry entry;
    entry.line = fields_.front().line;
    entry.verb = fields_.front().value;
    // Starts with one sense, so back() is valid even when no \sn comes.
    std::vector<Sense> senses(1);
    std::string part_of_speech;
    std::vector<LexiconPart> notes;
    for (std::size_t i = 1; i < fields_.size(); ++i) {
      const Field& field = fields_[i];
      if (field.marker == "\\ps") {
        part_of_speech = field.value;
        senses.back().part_of_speech = part_of_speech;
      } else if (field.marker == "\\sn") {
        // A new sense opens only if the current one has text. In \ps v, \sn 1, \de go, \sn 2, \de
        // leave, the first \sn changes nothing, and the second opens a sense that takes over "v".
        // The number after \sn is not used.
        if (senses.back().HasText()) senses.emplace_back().part_of_speech = part_of_speech;
      } else if (field.marker == "\\de") {
        senses.back().definitions.push_back(field.value);
      } else if (field.marker == "\\ge") {
        senses.back().glosses.push_back(field.value);
      } else if (field.marker == "\\nt") {
        notes.push_back({"", field.value});
      } else if (field.marker == kMdfFlagsMarker) {
        for (const auto& word : Words(field.value)) {
          // Words of digits and minus signs go to entry.flags, others to entry.letters: "ab 12"
          // gives letters "ab" and flags "12", matching the order WriteMdfTo uses.
          const bool number = word.find_first_not_of("-0123456789") == std::string::npos;
          (number ? entry.flags : entry.letters) += word;
        }
      } else {
        import_.Unused(field.marker);
      }
    }
    // The glosses of a sense that has a definition are not taken.
    for (const auto& sense : senses)
      if (!sense.definitions.empty())
        for (std::size_t k = 0; k < sense.glosses.size(); ++k) import_.Unused("\\ge");
    const std::size_t main = ChosenSense(senses, settings_.parts_of_speech);
    // No sense has a wanted part of speech. The fields are cleared on this way out too, or they
    // would run into the next record.
    if (!settings_.parts_of_speech.empty() && main == senses.size()) {
      fields_.clear();
      return import_.Skip(SkipReason::kOtherPart, entry.line, entry.verb);
    }
    entry.definition = senses[main].Text();
    entry.parts = std::move(notes);
    // Numbered by place from 1, after the notes; senses without text are left out but keep their
    // number.
    for (std::size_t k = 0; k < senses.size(); ++k)
      if (k != main && senses[k].HasText()) entry.parts.push_back({std::to_string(k + 1), senses[k].Text()});
    import_.Add(entry);
    fields_.clear();
  }

  static std::vector<std::string> Words(std::string_view text) {
    std::vector<std::string> words;
    std::string word;
    for (const char c : text) {
      if (IsSpace(c)) {
        if (!word.empty()) words.push_back(std::move(word));
        // A moved-from string has no promised content, so it is emptied before the next word.
        word.clear();
      } else {
        word += c;
      }
    }
    if (!word.empty()) words.push_back(std::move(word));
    return words;
  }

  const ImportSettings& settings_;
  // import_ is constructed with this, so it stays declared first.
  ImportDocument document_;
  LexiconImport import_;
  std::vector<Field> fields_;  // the record so far, \lx first
  bool seen_record_ = false;
};

}  // namespace

void WriteMdfTo(const ExportSource& source, const Cp437Codec& codec, const ExportSettings&, std::ostream& out) {
  // Each record written straight into the buffer, its text by table: a
  // string per field and a code point at a time cost six times the rest.
  const GlyphTable glyphs = ReaderGlyphs(codec);
  const FlagLetterTable letters;
  OutputBuffer buffer(out);
  buffer.Append(kMdfHeader);
  buffer.Append('\n');
  std::string scratch;
  source.ReadEntries([&](std::size_t, EntrySpan block) {
    for (const EntryView record : block) {
      // IsReadersEntry, the verb trimmed once.
      if (record.IsDeleted()) continue;
      const std::string_view verb = ReaderBytes(record.Verb());
      if (verb.empty()) continue;
      const std::string_view definition = ReaderBytes(record.Definition());
      const std::string_view note = ReaderBytes(source.NoteOf(record, scratch));
      // Room for the worst case, because the writes below do not check for space. A new marker or
      // fixed text in the record must be covered by kRecordRoom.
      char* at = buffer.Reserve(kRecordRoom + (verb.size() + definition.size() + note.size()) * GlyphTable::kRoomPerByte);
      at = Put(at, "\n\\lx ");
      at = glyphs.Write(at, verb);
      at = Put(at, "\n\\ps ");
      at = Put(at, kMdfPartOfSpeech);
      *at++ = '\n';
      if (!definition.empty()) {
        at = Put(at, "\\de ");
        at = glyphs.Write(at, definition);
        *at++ = '\n';
      }
      if (!note.empty()) {
        at = Put(at, "\\nt ");
        at = glyphs.Write(at, note);
        *at++ = '\n';
      }
      // A record with no flags set gets no flags line.
      if (record.Flags() != 0) {
        at = Put(at, kMdfFlagsMarker);
        *at = ' ';
        char* const after_blank = at + 1;
        char* const end = letters.Write(after_blank, record.Flags());
        // With letters the line is marker, blank, letters, blank, number. Without them "at" stays
        // on the first blank, which is then written over, so only one blank precedes the number.
        if (end != after_blank) at = end;  // no blank for no letters
        *at++ = ' ';
        at = PutNumber(at, record.Flags());
        *at++ = '\n';
      }
      buffer.Commit(at);
    }
  });
  buffer.Flush();
}

ImportDocument ReadMdf(std::string_view text, const Cp437Codec& codec, const ImportSettings& settings) {
  return MdfReader(codec, settings).Read(text);
}

// The first line that is not blank decides: a header beginning "\_sh", or a \lx alone or followed
// by a blank or tab, so that "\lxa" does not match.
bool LooksLikeMdf(std::string_view text) {
  text = WithoutBom(text);
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    const std::string_view row = TrimSpace(text.substr(0, end));
    // An empty line ending in "\r\n" leaves just "\r", which TrimSpace does not remove.
    if (!row.empty() && row != "\r")
      return row.rfind("\\_sh", 0) == 0 || row == "\\lx" || row.rfind("\\lx ", 0) == 0 || row.rfind("\\lx\t", 0) == 0;
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return false;
}

}  // namespace tools
