/*
 * Turns lexicon entries, one at a time, into import rows of code page 437 bytes, or records why an
 * entry cannot become one. Add composes and encodes the texts, moves what overflows the definition
 * field to the front of the note, then checks the note's length and the running total of note
 * bytes. The first check that fails ends the entry through Skip. The counters grow from call to
 * call, so Summarize belongs after the last entry.
 */
#include "tools/model/lexicon_import.h"

#include <cstdint>
#include <limits>
#include <optional>

#include "editor/verb_record.h"

namespace tools {
namespace {

constexpr std::size_t kMostNote = static_cast<std::size_t>(std::numeric_limits<int16_t>::max());
// The note starts are 32-bit and 1-based; a blank may follow the last note.
constexpr std::size_t kMostNotes = static_cast<std::size_t>(std::numeric_limits<int32_t>::max()) - 2;

// What the summary calls the entries skipped for each reason.
constexpr std::array<const char*, kSkipReasons> kReasonNames = {
    "without the verbs' language",
    "of another part of speech",
    "marked deleted in the file",
    "verb over 24 characters",
    "verb beginning with ~",
    "text code page 437 lacks",
    "note over 32767 characters",
    "notes file full",
};

// The letters of code page 437 that are a base letter and one combining
// mark: grave, acute, circumflex, tilde, diaeresis, ring above, cedilla.
struct Composition {
  char base;
  char32_t mark, letter;
};
// A pair is looked up by base and mark together. One that is not here, such as x + U+0301, stays
// two characters and has to pass the codec as such.
constexpr Composition kCompositions[] = {
    {'A', 0x0308, 0x00C4}, {'A', 0x030A, 0x00C5}, {'C', 0x0327, 0x00C7}, {'E', 0x0301, 0x00C9},
    {'N', 0x0303, 0x00D1}, {'O', 0x0308, 0x00D6}, {'U', 0x0308, 0x00DC}, {'a', 0x0300, 0x00E0},
    {'a', 0x0301, 0x00E1}, {'a', 0x0302, 0x00E2}, {'a', 0x0308, 0x00E4}, {'a', 0x030A, 0x00E5},
    {'c', 0x0327, 0x00E7}, {'e', 0x0300, 0x00E8}, {'e', 0x0301, 0x00E9}, {'e', 0x0302, 0x00EA},
    {'e', 0x0308, 0x00EB}, {'i', 0x0300, 0x00EC}, {'i', 0x0301, 0x00ED}, {'i', 0x0302, 0x00EE},
    {'i', 0x0308, 0x00EF}, {'n', 0x0303, 0x00F1}, {'o', 0x0300, 0x00F2}, {'o', 0x0301, 0x00F3},
    {'o', 0x0302, 0x00F4}, {'o', 0x0308, 0x00F6}, {'u', 0x0300, 0x00F9}, {'u', 0x0301, 0x00FA},
    {'u', 0x0302, 0x00FB}, {'u', 0x0308, 0x00FC}, {'y', 0x0308, 0x00FF},
};

// Strips spaces only; tabs and line feeds stay. The result is a view, so the text behind it has to
// outlive it.
std::string_view TrimBlanks(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

}  // namespace

std::string ComposeForCp437(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  for (std::size_t at = 0; at < utf8.size();) {
    const char c = utf8[at];
    std::size_t next = at + 1;
    bool composed = false;
    // The bases in the table are all ASCII, so only an ASCII byte looks ahead, and the bytes of
    // longer sequences are copied one by one. `after` is a trial position: for e + U+0301 it ends
    // behind the mark, and `next` takes it over only on a match, so that an unmatched mark is
    // still copied.
    if (static_cast<unsigned char>(c) < 0x80 && next < utf8.size()) {
      std::size_t after = next;
      if (const auto mark = NextCodePoint(utf8, after)) {
        for (const auto& composition : kCompositions) {
          if (composition.base != c || composition.mark != *mark) continue;
          AppendUtf8(out, composition.letter);
          next = after;
          composed = true;
          break;
        }
      }
    }
    if (!composed) out += c;
    at = next;
  }
  return out;
}

bool SameAsciiCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  // Only A to Z are folded, so an accented capital differs from its small letter.
  auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
  for (std::size_t i = 0; i < a.size(); ++i)
    if (lower(a[i]) != lower(b[i])) return false;
  return true;
}

void LexiconImport::Skip(SkipReason reason, std::size_t line, std::string_view verb, std::string message) {
  // The reason's value is the index here and in kReasonNames, so the enum and the names have to
  // keep one order.
  ++skipped_[static_cast<std::size_t>(reason)];
  if (reason == SkipReason::kOtherPart || reason == SkipReason::kDeletedInFile) return;
  doc_.skipped.push_back({line, std::string(verb), std::move(message)});
}

std::size_t LexiconImport::DefinitionCut(std::string_view bytes) {
  constexpr std::size_t kField = editor::VerbRecord::kDefinitionSize;
  if (bytes.size() <= kField) return bytes.size();
  // A blank just after the field's end cuts between words too.
  const std::size_t blank = bytes.rfind(' ', kField);
  // A blank at 0 would leave an empty definition, so that case is cut at the full field, as a text
  // without blanks is. With blanks at 10 and 60 in 80 bytes the cut is 60; the rest then begins
  // with the blank, which JoinParts trims.
  return blank != std::string_view::npos && blank > 0 ? blank : kField;
}

std::string LexiconImport::JoinParts(const std::vector<LexiconPart>& parts) {
  std::string note;
  for (const auto& part : parts) {
    const std::string_view text = TrimBlanks(part.text);
    if (text.empty()) continue;
    // Blank parts are passed over before this, so no separator is doubled: "a" without a marker
    // and "b" marked ex give "a [ex] b".
    if (!note.empty()) note += ' ';
    if (!part.marker.empty()) note += "[" + part.marker + "] ";
    note += text;
  }
  return note;
}

void LexiconImport::Add(const LexiconEntry& given) {
  LexiconEntry entry = given;
  entry.verb = ComposeForCp437(entry.verb);
  entry.definition = ComposeForCp437(entry.definition);
  for (auto& part : entry.parts) part.text = ComposeForCp437(part.text);
  // `shown` is a view of entry.verb, which must not change from here on.
  const std::string_view shown = TrimBlanks(entry.verb);
  std::string error;
  if (shown.empty()) return Skip(SkipReason::kNoVerb, entry.line, "(empty)", "the verb is empty");
  const auto verb = codec_.FromUtf8(shown, error);
  if (!verb) return Skip(SkipReason::kNoByte, entry.line, shown, "the verb: " + error);
  // The size is that of the encoded verb, where an accented letter counts once, not that of its
  // UTF-8.
  if (verb->size() > editor::VerbRecord::kVerbSize)
    return Skip(SkipReason::kVerbTooLong, entry.line, shown,
                std::to_string(verb->size()) + " characters, more than the 24 of the verb field");
  if ((*verb)[0] == '~')
    return Skip(SkipReason::kDeletedMark, entry.line, shown, "begins with ~, which marks a deleted entry");
  const auto definition = codec_.FromUtf8(TrimBlanks(entry.definition), error);
  if (!definition) return Skip(SkipReason::kNoByte, entry.line, shown, "the definition: " + error);
  std::vector<LexiconPart> parts;
  const std::size_t cut = DefinitionCut(*definition);
  // The rest goes back to UTF-8 because JoinParts works on UTF-8 parts; it is encoded again with
  // the whole note.
  if (cut < definition->size())
    parts.push_back({kDefinitionRestMarker, codec_.ToUtf8(std::string_view(*definition).substr(cut))});
  parts.insert(parts.end(), entry.parts.begin(), entry.parts.end());
  // Each part is tried alone so that the message can name its marker. A character lacking in a
  // marker itself shows only when the joined note is encoded.
  for (const auto& part : entry.parts) {
    if (codec_.FromUtf8(part.text, error)) continue;
    return Skip(SkipReason::kNoByte, entry.line, shown,
                "the note" + (part.marker.empty() ? std::string() : " [" + part.marker + "]") + ": " + error);
  }
  const auto note = codec_.FromUtf8(JoinParts(parts), error);
  if (!note) return Skip(SkipReason::kNoByte, entry.line, shown, "the note: " + error);
  if (note->size() > kMostNote)
    return Skip(SkipReason::kNoteTooLong, entry.line, shown,
                "a note of " + std::to_string(note->size()) + " characters, more than the 32767 a note can hold");
  // Refused notes are not added to the total, so a shorter note later on may still fit.
  if (notes_size_ + note->size() > kMostNotes)
    return Skip(SkipReason::kNotesFull, entry.line, shown, "the notes file would grow past 2147483647 bytes");
  notes_size_ += note->size();
  ImportRow row;
  row.line = entry.line;
  row.verb = *verb;
  // When the cut falls on the second of two blanks, the first is left at the end; the trim removes
  // it.
  row.definition = std::string(TrimBlanks(std::string_view(*definition).substr(0, cut)));
  row.note = *note;
  row.letters = entry.letters;
  row.flags = entry.flags;
  doc_.rows.push_back(std::move(row));
  ++imported_;
}

void LexiconImport::Summarize(std::string_view languages) {
  std::size_t skipped = 0;
  for (const std::size_t count : skipped_) skipped += count;
  // The three numbers come from separate calls, so they add up only if the caller calls Read once
  // for each entry it adds or skips.
  std::string summary = std::to_string(read_) + (read_ == 1 ? " entry" : " entries") + " read, " +
                        std::to_string(imported_) + " imported, " + std::to_string(skipped) + " skipped";
  std::string reasons;
  for (std::size_t i = 0; i < kSkipReasons; ++i) {
    // Reasons without a count are left out, as in "(2 of another part of speech, 1 notes file
    // full)".
    if (skipped_[i] == 0) continue;
    reasons += (reasons.empty() ? "" : ", ") + std::to_string(skipped_[i]) + " " + kReasonNames[i];
  }
  if (!reasons.empty()) summary += " (" + reasons + ")";
  if (!languages.empty()) summary += "; " + std::string(languages);
  if (!unused_.empty()) {
    summary += "; not used:";
    bool first = true;
    for (const auto& [name, count] : unused_) {
      summary += (first ? " " : ", ") + name + " " + std::to_string(count);
      first = false;
    }
  }
  doc_.summary = summary;
}

}  // namespace tools
