#include "tools/commands/entry_listing.h"

#include <algorithm>
#include <nlohmann/json.hpp>
#include <ostream>

#include "editor/verb_flags.h"
#include "tools/model/escaped_text.h"
#include "tools/model/unpadded_field.h"

namespace tools {
namespace {

constexpr std::size_t kGap = 2;
constexpr std::string_view kCut = "\xE2\x80\xA6";  // …

// A text as glyphs, one column each (every glyph of the code page is one
// terminal column wide).
struct Glyphs {
  std::vector<std::string> cells;
  std::size_t size() const { return cells.size(); }
};

Glyphs ToGlyphs(std::string_view bytes, const Cp437Codec& codec) {
  Glyphs glyphs;
  glyphs.cells.reserve(bytes.size());
  for (const char c : bytes) {
    std::string cell;
    const auto byte = static_cast<uint8_t>(c);
    AppendUtf8(cell, byte == 0 ? U' ' : codec.CodePoint(byte));
    glyphs.cells.push_back(std::move(cell));
  }
  return glyphs;
}

// `glyphs` in exactly `width` columns: cut with "…", or padded with blanks
// unless it is the last column.
void Cell(std::string& line, const Glyphs& glyphs, std::size_t width, bool last) {
  if (width == 0) return;
  if (glyphs.size() > width) {
    for (std::size_t i = 0; i + 1 < width; ++i) line += glyphs.cells[i];
    line += kCut;
    return;
  }
  for (const auto& cell : glyphs.cells) line += cell;
  if (!last) line.append(width - glyphs.size(), ' ');
}

void RightAligned(std::string& line, const std::string& text, std::size_t width) {
  if (text.size() < width) line.append(width - text.size(), ' ');
  line += text;
}

struct Row {
  std::string number;
  Glyphs verb, flags, definition, note;
};

}  // namespace

void WriteEntryTable(const std::vector<ListedEntry>& entries, std::size_t width, const Cp437Codec& codec,
                     std::ostream& out) {
  std::vector<Row> rows;
  rows.reserve(entries.size() + 1);
  rows.push_back({"#", ToGlyphs("VERB", codec), ToGlyphs("FLAGS", codec), ToGlyphs("DEFINITION", codec),
                  ToGlyphs("NOTE", codec)});
  for (const auto& e : entries)
    rows.push_back({std::to_string(e.number), ToGlyphs(Unpadded(e.record.Verb), codec),
                    ToGlyphs(editor::FlagLetters(e.record.Flags), codec), ToGlyphs(Unpadded(e.record.Definition), codec),
                    ToGlyphs(e.note, codec)});
  std::size_t number_width = 0, verb_width = 0, flags_width = 0, definition_need = 0, note_need = 0;
  for (const auto& r : rows) {
    number_width = std::max(number_width, r.number.size());
    verb_width = std::max(verb_width, r.verb.size());
    flags_width = std::max(flags_width, r.flags.size());
    definition_need = std::max(definition_need, r.definition.size());
    note_need = std::max(note_need, r.note.size());
  }
  // The short columns first, as far as they fit; definition and note share
  // what is left, the definition taking at most half when both are cut.
  std::size_t left = width;
  auto take = [&left](std::size_t want) {
    const std::size_t got = std::min(want, left);
    left -= got;
    return got;
  };
  number_width = take(number_width);
  verb_width = take(verb_width == 0 ? 0 : kGap + verb_width);
  flags_width = take(kGap + flags_width);
  std::size_t definition_width = 0;
  std::size_t note_width = 0;
  if (left > kGap) {
    const std::size_t room = left - kGap;
    if (definition_need + kGap + note_need <= room || room <= kGap) {
      definition_width = std::min(definition_need, room);
    } else {
      definition_width = std::min(definition_need, std::max(room / 2, room > note_need + kGap ? room - note_need - kGap : 0));
    }
    left -= kGap + definition_width;
    if (left > kGap) note_width = std::min(note_need, left - kGap);
  }
  for (const auto& r : rows) {
    std::string line;
    RightAligned(line, r.number.substr(0, number_width), number_width);
    auto column = [&line](const Glyphs& glyphs, std::size_t with_gap, bool last) {
      if (with_gap <= kGap) return;
      line.append(kGap, ' ');
      Cell(line, glyphs, with_gap - kGap, last);
    };
    column(r.verb, verb_width, false);
    column(r.flags, flags_width, definition_width == 0);
    if (definition_width > 0) {
      line.append(kGap, ' ');
      Cell(line, r.definition, definition_width, note_width == 0);
    }
    if (note_width > 0) {
      line.append(kGap, ' ');
      Cell(line, r.note, note_width, true);
    }
    while (!line.empty() && line.back() == ' ') line.pop_back();
    out << line << '\n';
  }
}

void WriteEntryTsv(const std::vector<ListedEntry>& entries, const Cp437Codec& codec, std::ostream& out) {
  out << "#entry\tverb\tletters\tflags\tdefinition\tnote\n";
  for (const auto& e : entries) {
    out << e.number << '\t' << EncodeTsvText(e.record.Verb, codec, TrailingBlanks::kDrop) << '\t'
        << editor::FlagLetters(e.record.Flags) << '\t' << e.record.Flags << '\t'
        << EncodeTsvText(e.record.Definition, codec, TrailingBlanks::kDrop) << '\t'
        << EncodeTsvText(e.note, codec, TrailingBlanks::kEscape) << '\n';
  }
}

void WriteEntryJson(const std::vector<ListedEntry>& entries, const Cp437Codec& codec, std::ostream& out) {
  out << '[';
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const auto& e = entries[i];
    nlohmann::ordered_json entry;
    entry["entry"] = e.number;
    entry["verb"] = codec.ToUtf8(Unpadded(e.record.Verb));
    entry["letters"] = editor::FlagLetters(e.record.Flags);
    entry["flags"] = e.record.Flags;
    entry["deleted"] = e.record.IsDeleted();
    entry["definition"] = codec.ToUtf8(Unpadded(e.record.Definition));
    entry["note"] = codec.ToUtf8(e.note);
    out << (i == 0 ? "\n  " : ",\n  ") << entry.dump();
  }
  out << (entries.empty() ? "]\n" : "\n]\n");
}

}  // namespace tools
