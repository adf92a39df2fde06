#include "tools/formats/lift_format.h"

#include <array>
#include <bit>
#include <ostream>
#include <string_view>

#include "editor/verb_flags.h"
#include "tools/model/entry_guid.h"
#include "tools/model/markup_text.h"
#include "tools/model/output_buffer.h"
#include "tools/model/reader_text.h"

namespace tools {
namespace {

// The document is written directly, laid out as libxml2's text writer lays
// it out (two blanks a level, an element with text on one line).  Through
// the writer, its calls and its escaping cost forty times what reading the
// files does; here the fixed markup is copied in pieces made once, and the
// text escaped by table.  Text is escaped as the writer escapes it: &, <, >
// and " as entities; the glyphs hold no character that XML refuses.

// <element><form lang="..."><text>, and its end, at an indent of `depth`
// levels.
struct MultiText {
  MultiText(std::string_view element, std::string_view lang, int depth) {
    const std::string indent(static_cast<std::size_t>(depth) * 2, ' ');
    open = indent + "<" + std::string(element) + ">\n" + indent + "  <form lang=\"" + EscapeMarkup(lang) + "\">\n" + indent +
           "    <text>";
    close = "</text>\n" + indent + "  </form>\n" + indent + "</" + std::string(element) + ">\n";
  }
  // The room the text may take.
  std::size_t Room(std::size_t text_size) const {
    return open.size() + close.size() + text_size * GlyphTable::kRoomPerByte;
  }
  char* Write(char* at, std::string_view text, const GlyphTable& glyphs) const {
    at = Put(at, open);
    at = glyphs.Write(at, text);
    return Put(at, close);
  }
  std::string open, close;
};

// The header: the range of the flag traits, each element a flag's name
// with its label on the entry screen and its short form, and the part of
// speech.  No <fields>: the entries have no <field>, and the two versions
// read by lexicon programs declare fields by elements of different names
// (0.13 <field tag>, 0.15 <field-definition name>), so no declaration is
// valid in both.
std::string Header() {
  const MultiText label("label", kLiftLabelLang, 5), abbrev("abbrev", kLiftLabelLang, 5);
  const GlyphTable plain = MarkupGlyphs(Cp437Codec(), MarkupQuotes::kEscape);
  auto text = [&](const MultiText& multitext, std::string_view value) {
    std::string out(multitext.Room(value.size()), '\0');
    // Labels are ASCII, so the table writes them as their escaped selves.
    out.resize(static_cast<std::size_t>(multitext.Write(out.data(), value, plain) - out.data()));
    return out;
  };
  std::string header = "  <header>\n    <ranges>\n      <range id=\"" + EscapeMarkup(kLiftFlagRange) + "\">\n";
  for (int flag = 0; flag < editor::kFlagCount; ++flag) {
    std::string screen = editor::kFlagLabels[static_cast<std::size_t>(flag)];
    while (!screen.empty() && (screen.back() == ' ' || screen.back() == ':')) screen.pop_back();
    header += "        <range-element id=\"" + EscapeMarkup(editor::FlagName(flag)) + "\">\n";
    header += text(label, screen) + text(abbrev, editor::FlagAbbreviation(flag));
    header += "        </range-element>\n";
  }
  header += "      </range>\n      <range id=\"grammatical-info\">\n        <range-element id=\"" +
            EscapeMarkup(kLiftPartOfSpeech) + "\"/>\n      </range>\n    </ranges>\n  </header>\n";
  return header;
}

}  // namespace

void WriteLiftTo(const ExportSource& source, const Cp437Codec& codec, const ExportSettings& settings,
                 std::ostream& out) {
  const GlyphTable glyphs = MarkupGlyphs(codec, MarkupQuotes::kEscape);
  const GlyphTable plain = ReaderGlyphs(codec);  // the verb's text, which its guid is made from
  const MultiText lexical_unit("lexical-unit", settings.lang, 2);
  const MultiText definition("definition", settings.meta_lang, 3);
  const MultiText note("note", settings.meta_lang, 2);
  std::array<std::string, editor::kFlagCount> traits;
  for (int flag = 0; flag < editor::kFlagCount; ++flag)
    traits[static_cast<std::size_t>(flag)] = "    <trait name=\"" + EscapeMarkup(editor::FlagName(flag)) + "\" value=\"" +
                                             EscapeMarkup(kLiftFlagValue) + "\"/>\n";
  const std::string sense =
      "    <sense>\n      <grammatical-info value=\"" + EscapeMarkup(kLiftPartOfSpeech) + "\"/>\n";
  constexpr std::string_view kSenseEnd = "    </sense>\n";
  constexpr std::string_view kEntryEnd = "  </entry>\n";
  std::size_t fixed_room = sense.size() + kSenseEnd.size() + kEntryEnd.size() + 2 * kGuidSize + 64;
  for (const auto& trait : traits) fixed_room += trait.size();

  OutputBuffer buffer(out);
  buffer.Append("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<lift version=\"0.15\" producer=\"");
  buffer.Append(EscapeMarkup(std::string("verbtool (verbed) ") + VERBED_VERSION));
  buffer.Append("\">\n");
  buffer.Append(Header());
  EntryGuids guids;
  std::string scratch, verb_text;
  source.ReadEntries([&](std::size_t, EntrySpan block) {
    for (std::size_t k = 0; k < block.size(); ++k) {
      const EntryView record = block[k];
      // IsReadersEntry, the verb trimmed once.
      if (record.IsDeleted()) continue;
      const std::string_view verb = ReaderBytes(record.Verb());
      if (verb.empty()) continue;
      const std::string_view meaning = ReaderBytes(record.Definition());
      const std::string_view remark = ReaderBytes(source.NoteOf(record, scratch));
      verb_text.resize(verb.size() * GlyphTable::kRoomPerByte);
      verb_text.resize(static_cast<std::size_t>(plain.Write(verb_text.data(), verb) - verb_text.data()));
      const GuidText guid = guids.Next(verb_text);
      const std::string_view guid_text(guid.data(), guid.size());
      char* at = buffer.Reserve(fixed_room + verb.size() * GlyphTable::kRoomPerByte + lexical_unit.Room(verb.size()) +
                                definition.Room(meaning.size()) + note.Room(remark.size()));
      // As lexicon programs write it: the form, "_", the guid.
      at = Put(at, "  <entry id=\"");
      at = glyphs.Write(at, verb);
      at = Put(at, "_");
      at = Put(at, guid_text);
      at = Put(at, "\" guid=\"");
      at = Put(at, guid_text);
      at = Put(at, "\">\n");
      at = lexical_unit.Write(at, verb, glyphs);
      // The set flags' bits, lowest first.
      const auto set_flags = static_cast<unsigned>(static_cast<uint16_t>(record.Flags()) & editor::kFlagBits);
      for (unsigned bits = set_flags; bits != 0; bits &= bits - 1)
        at = Put(at, traits[static_cast<std::size_t>(std::countr_zero(bits))]);
      at = Put(at, sense);
      if (!meaning.empty()) at = definition.Write(at, meaning, glyphs);
      at = Put(at, kSenseEnd);
      if (!remark.empty()) at = note.Write(at, remark, glyphs);
      buffer.Commit(Put(at, kEntryEnd));
    }
  });
  buffer.Append("</lift>\n");
  buffer.Flush();
}

}  // namespace tools
