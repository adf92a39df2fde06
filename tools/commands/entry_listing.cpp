/*
 * Prints picked entries as a table or as a JSON array. The table takes two passes: the first
 * measures the columns, then the width is dealt out among them, and the second writes the rows.
 * JSON needs one pass. Both write through raw pointers into memory reserved from an OutputBuffer,
 * so each Reserve has to cover the longest possible line or object before writing starts, and
 * Commit then says where the text ended.
 */
#include "tools/commands/entry_listing.h"

#include <algorithm>
#include <ostream>
#include <string>
#include <string_view>

#include "tools/model/flag_letters.h"
#include "tools/model/json_text.h"
#include "tools/model/output_buffer.h"
#include "tools/model/unpadded_field.h"

namespace tools {
namespace {

constexpr std::size_t kGap = 2;
constexpr std::string_view kCut = "\xE2\x80\xA6";  // …
// Upper bound for one JSON object without its note: 128 bytes for the names, quotes and numbers,
// the longest run of flag letters, and both fixed fields with each byte at its largest glyph. A
// new member in the object has to fit in here too.
constexpr std::size_t kFixedRoom =
    128 + FlagLetterTable::kMaxSize +
    (editor::VerbRecord::kVerbSize + editor::VerbRecord::kDefinitionSize) * GlyphTable::kRoomPerByte;

// One row of the table: each byte one glyph, one column wide (every glyph
// of the code page is one terminal column wide).
struct Row {
  std::string_view number, verb, flags, definition, note;
};

// Zero counts as one digit, and 10 is the first number with two.
std::size_t Digits(std::size_t n) {
  std::size_t digits = 1;
  for (; n >= 10; n /= 10) ++digits;
  return digits;
}

// `text` in exactly `width` columns: cut with "…", or padded with blanks
// unless it is the last column.
char* Cell(char* at, std::string_view text, std::size_t width, bool last, const GlyphTable& glyphs) {
  if (width == 0) return at;
  // The mark takes the last column, so a text of 10 bytes in a width of 6 shows 5 glyphs and "…".
  // A width of 0 has returned above, which keeps width - 1 from wrapping round.
  if (text.size() > width) return Put(glyphs.Write(at, text.substr(0, width - 1)), kCut);
  at = glyphs.Write(at, text);
  if (!last) at = std::fill_n(at, width - text.size(), ' ');
  return at;
}

}  // namespace

void WriteEntryTable(const ExportSource& source, EntrySpan entries, const std::vector<std::size_t>& numbers, std::size_t width,
                     const Cp437Codec& codec, std::ostream& out) {
  const FlagLetterTable letters;
  std::string scratch;
  const Row header{"#", "VERB", "FLAGS", "DEFINITION", "NOTE"};
  std::size_t number_width = header.number.size(), verb_width = header.verb.size(),
              flags_width = header.flags.size(), definition_need = header.definition.size(),
              note_need = header.note.size();
  // Every note is read here just to be measured and again when its row is written, so no note has
  // to be kept between the passes.
  for (std::size_t i = 0; i < numbers.size(); ++i) {
    const EntryView e = entries[i];
    number_width = std::max(number_width, Digits(numbers[i]));
    verb_width = std::max(verb_width, Unpadded(e.Verb()).size());
    flags_width = std::max(flags_width, letters.Size(e.Flags()));
    definition_need = std::max(definition_need, Unpadded(e.Definition()).size());
    note_need = std::max(note_need, source.NoteOf(e, scratch).size());
  }
  // The short columns first, as far as they fit; definition and note share
  // what is left, the definition taking at most half when both are cut.
  std::size_t left = width;
  // Grants what is wanted or whatever is left, so the widths never add up to more than the line
  // and left can't go below zero.
  auto take = [&left](std::size_t want) {
    const std::size_t got = std::min(want, left);
    left -= got;
    return got;
  };
  number_width = take(number_width);
  // From here the verb and flag widths include the gap before them, unlike the definition and note
  // widths below.
  verb_width = take(verb_width == 0 ? 0 : kGap + verb_width);
  flags_width = take(kGap + flags_width);
  std::size_t definition_width = 0;
  std::size_t note_width = 0;
  if (left > kGap) {
    const std::size_t room = left - kGap;
    // When both texts fit, or when the room is too small for a second column, the definition gets
    // what it needs up to the room. The note then gets the rest, possibly nothing.
    if (definition_need + kGap + note_need <= room || room <= kGap) {
      definition_width = std::min(definition_need, room);
    } else {
      // The definition gets half the room, or more if a short note leaves more. With room 60 and a
      // definition of 50, a note of 40 gives max(30, 18) = 30 and leaves the note 28; a note of 10
      // gives max(30, 48) = 48 and the note fits whole. The test before the subtraction keeps the
      // unsigned difference from wrapping.
      definition_width = std::min(definition_need, std::max(room / 2, room > note_need + kGap ? room - note_need - kGap : 0));
    }
    left -= kGap + definition_width;
    if (left > kGap) note_width = std::min(note_need, left - kGap);
  }

  // Byte 0 shows as the blank the editor shows for it.
  GlyphTable glyphs(codec);
  glyphs.Replace(0, " ");
  OutputBuffer buffer(out);
  // Digits take one byte a column, the other columns up to kRoomPerByte. The extra gaps and the 8
  // bytes leave room for the cut marks and the line end.
  const std::size_t line_room =
      number_width + (verb_width + flags_width + definition_width + note_width + 4 * kGap) * GlyphTable::kRoomPerByte + 8;
  auto write = [&](const Row& row) {
    char* const start = buffer.Reserve(line_room);
    char* at = start;
    const std::string_view number = row.number.substr(0, number_width);
    at = std::fill_n(at, number_width - number.size(), ' ');
    at = Put(at, number);
    auto column = [&](std::string_view text, std::size_t with_gap, bool last) {
      // A column granted no more than its gap has no place for text and is left out altogether.
      if (with_gap <= kGap) return;
      at = std::fill_n(at, kGap, ' ');
      at = Cell(at, text, with_gap - kGap, last, glyphs);
    };
    column(row.verb, verb_width, false);
    // With no definition column the flags end the line, so they need no padding.
    column(row.flags, flags_width, definition_width == 0);
    if (definition_width > 0) {
      at = std::fill_n(at, kGap, ' ');
      at = Cell(at, row.definition, definition_width, note_width == 0, glyphs);
    }
    if (note_width > 0) {
      at = std::fill_n(at, kGap, ' ');
      at = Cell(at, row.note, note_width, true, glyphs);
    }
    while (at > start && at[-1] == ' ') --at;
    *at++ = '\n';
    buffer.Commit(at);
  };
  write(header);
  for (std::size_t i = 0; i < numbers.size(); ++i) {
    const EntryView e = entries[i];
    char digits[24];
    char flags[FlagLetterTable::kMaxSize];
    const std::string_view number_text(digits, static_cast<std::size_t>(PutNumber(digits, numbers[i]) - digits));
    const std::string_view flag_text(flags, static_cast<std::size_t>(letters.Write(flags, e.Flags()) - flags));
    write({number_text, Unpadded(e.Verb()), flag_text, Unpadded(e.Definition()), source.NoteOf(e, scratch)});
  }
  buffer.Flush();
}

void WriteEntryJson(const ExportSource& source, EntrySpan entries, const std::vector<std::size_t>& numbers, const Cp437Codec& codec,
                    std::ostream& out) {
  const GlyphTable glyphs = JsonGlyphs(codec);
  const FlagLetterTable letters;
  std::string scratch;
  OutputBuffer buffer(out);
  buffer.Append('[');
  for (std::size_t i = 0; i < numbers.size(); ++i) {
    const EntryView e = entries[i];
    const std::string_view note = source.NoteOf(e, scratch);
    // The note has no fixed size, so its worst case is added for each entry.
    char* at = buffer.Reserve(kFixedRoom + note.size() * GlyphTable::kRoomPerByte);
    // The comma goes before every object but the first, so none is left hanging before the closing
    // bracket.
    at = Put(at, i == 0 ? "\n  {\"entry\":" : ",\n  {\"entry\":");
    at = PutNumber(at, numbers[i]);
    at = Put(at, ",\"verb\":");
    at = WriteJsonString(at, Unpadded(e.Verb()), glyphs);
    at = Put(at, ",\"letters\":\"");
    at = letters.Write(at, e.Flags());
    at = Put(at, "\",\"flags\":");
    at = PutNumber(at, e.Flags());
    at = Put(at, e.IsDeleted() ? ",\"deleted\":true" : ",\"deleted\":false");
    at = Put(at, ",\"definition\":");
    at = WriteJsonString(at, Unpadded(e.Definition()), glyphs);
    at = Put(at, ",\"note\":");
    at = WriteJsonString(at, note, glyphs);
    *at++ = '}';
    buffer.Commit(at);
  }
  // With no entries the output is "[]" on one line, still a valid array.
  buffer.Append(numbers.empty() ? "]\n" : "\n]\n");
  buffer.Flush();
}

}  // namespace tools
