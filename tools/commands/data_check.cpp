#include "tools/commands/data_check.h"

#include <optional>
#include <string_view>
#include <vector>

#include "editor/verb_order.h"
#include "tools/model/escaped_text.h"
#include "tools/model/unpadded_field.h"

namespace tools {
namespace {

// The first entry of each verb seen so far: open addressing over a power
// of two at least twice the entries, so that a probe finds its slot in
// one or two steps.  (An ordered map of 32,767 verbs cost more than the
// rest of the check.)
class FirstOfVerb {
 public:
  explicit FirstOfVerb(const EntryList& entries) : entries_(entries) {
    std::size_t size = 16;
    while (size < 2 * entries.size()) size *= 2;
    slots_.assign(size, kEmpty);
  }

  // The entry before `entry` whose verb is the same as its verb, or none
  // (and `entry` is the first of its verb from now on).
  std::optional<std::size_t> Insert(std::size_t entry) {
    const std::string_view verb = Unpadded(entries_[entry].Verb());
    for (std::size_t slot = Hash(verb) & (slots_.size() - 1);; slot = (slot + 1) & (slots_.size() - 1)) {
      if (slots_[slot] == kEmpty) {
        slots_[slot] = entry;
        return std::nullopt;
      }
      if (Unpadded(entries_[slots_[slot]].Verb()) == verb) return slots_[slot];
    }
  }

 private:
  static constexpr std::size_t kEmpty = static_cast<std::size_t>(-1);
  static std::size_t Hash(std::string_view text) {
    uint64_t hash = 14695981039346656037ull;  // FNV-1a
    for (const char c : text) hash = (hash ^ static_cast<uint8_t>(c)) * 1099511628211ull;
    return static_cast<std::size_t>(hash ^ (hash >> 29));
  }

  const EntryList& entries_;
  std::vector<std::size_t> slots_;
};

class Checker {
 public:
  Checker(const ExportSource& source, const Cp437Codec& codec)
      : source_(source), glyphs_(TsvGlyphs(codec)) {}

  std::vector<Finding> Run() {
    const auto& entries = source_.entries();
    // A blank last entry takes no part in the exit pass, so not in the order.
    std::size_t ordered = entries.size();
    if (ordered > 0 && editor::IsBlankVerb(entries[ordered - 1].Verb())) --ordered;
    FirstOfVerb first_of(entries);
    for (std::size_t i = 0; i < entries.size(); ++i) {
      const EntryView r = entries[i];
      const auto number = static_cast<int64_t>(i + 1);
      NoteWindow(number, r);
      if (r.IsDeleted()) {
        Add(number, "marked deleted: " + Shown(r.Verb()));
      } else if (const auto first = first_of.Insert(i)) {
        Add(number, "duplicate verb " + Shown(r.Verb()) + " (also entry " + std::to_string(*first + 1) + ")");
      }
      if (i > 0 && i < ordered && Before(r, entries[i - 1]))
        Add(number, "out of order: " + Shown(r.Verb()) + " sorts before " + Shown(entries[i - 1].Verb()) +
                        " of entry " + std::to_string(i));
    }
    if (!source_.tail().empty())
      Add(static_cast<int64_t>(entries.size() + 1),
          "trailing partial record of " + std::to_string(source_.tail().size()) + " bytes");
    return std::move(findings_);
  }

 private:
  void Add(int64_t entry, std::string message) { findings_.push_back({entry, std::move(message)}); }

  std::string Shown(std::string_view verb) const {
    std::string shown(verb.size() * GlyphTable::kRoomPerByte + 2, '\0');
    char* at = shown.data();
    *at++ = '"';
    at = WriteTsvText(at, verb, glyphs_, TrailingBlanks::kDrop);
    *at++ = '"';
    shown.resize(static_cast<std::size_t>(at - shown.data()));
    return shown;
  }

  static bool Before(EntryView a, EntryView b) {
    if (a.IsDeleted() != b.IsDeleted()) return b.IsDeleted();
    return editor::CompareVerbs(a.Verb(), b.Verb()) < 0;
  }

  void NoteWindow(int64_t number, EntryView r) {
    const int32_t note_start = r.NoteStart();
    const int16_t note_length = r.NoteLength();
    // Most entries have a window that loads and ends inside the file, or
    // none: no message to make.
    const uint64_t notes_size = source_.notes_size();
    if (note_length == 0 && note_start >= 0) return;
    if (note_length > 0 && DataImage::WindowLoads(note_start, notes_size) &&
        static_cast<uint64_t>(note_start) + static_cast<uint64_t>(note_length) - 1 <= notes_size)
      return;
    const auto notes = static_cast<int64_t>(notes_size);
    const std::string start = std::to_string(note_start);
    const std::string length = std::to_string(note_length);
    if (note_length < 0) Add(number, "negative note length " + length);
    if (note_start < 0) {
      Add(number, "note start " + start + " lies before the notes file; the editor shows no note");
    } else if (note_start == 0) {
      if (note_length > 0) Add(number, "note length " + length + " without a note start; the editor shows no note");
    } else if (note_length > 0) {
      if (!DataImage::WindowLoads(note_start, notes_size)) {
        Add(number, "note window at " + start + " is not loaded: the notes file has " + std::to_string(notes) +
                        " bytes and a window must start before its last byte");
      } else if (const int64_t end = int64_t{note_start} + note_length - 1; end > notes) {
        Add(number, "note window " + start + " to " + std::to_string(end) + " runs past the end of the notes file (" +
                        std::to_string(notes) + " bytes)");
      }
    }
  }

  const ExportSource& source_;
  const GlyphTable glyphs_;
  std::vector<Finding> findings_;
};

}  // namespace

std::vector<Finding> CheckEntries(const ExportSource& source, const Cp437Codec& codec) {
  return Checker(source, codec).Run();
}

}  // namespace tools
