#include "tools/commands/data_check.h"

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "editor/verb_order.h"
#include "tools/model/escaped_text.h"
#include "tools/model/reader_text.h"
#include "tools/model/unpadded_field.h"

namespace tools {
namespace {

// The first entry of each verb seen so far, the verbs kept as they come
// (the list is read a block at a time): open addressing over a power of
// two at least twice the verbs, so that a probe finds its slot in one or
// two steps.  (An ordered map of 32,767 verbs cost more than all the rest
// of the check.)
class FirstOfVerb {
 public:
  // The entry before `entry` whose verb is `verb`, or none (and `entry` is
  // the first of its verb from now on).
  std::optional<std::size_t> Insert(std::size_t entry, std::string_view verb) {
    if (2 * (seen_.size() + 1) > slots_.size()) Grow();
    const uint64_t hash = Hash(verb);
    for (std::size_t slot = hash & (slots_.size() - 1);; slot = (slot + 1) & (slots_.size() - 1)) {
      if (slots_[slot] == kEmpty) {
        slots_[slot] = static_cast<uint32_t>(seen_.size());
        seen_.push_back({entry, hash, static_cast<uint32_t>(verbs_.size()), static_cast<uint32_t>(verb.size())});
        verbs_ += verb;
        return std::nullopt;
      }
      const Seen& other = seen_[slots_[slot]];
      if (other.hash == hash && Verb(other) == verb) return other.entry;
    }
  }

 private:
  struct Seen {
    std::size_t entry;
    uint64_t hash;
    uint32_t at;  // in verbs_
    uint32_t size;
  };
  static constexpr uint32_t kEmpty = static_cast<uint32_t>(-1);

  static uint64_t Hash(std::string_view text) {
    uint64_t hash = 14695981039346656037ull;  // FNV-1a
    for (const char c : text) hash = (hash ^ static_cast<uint8_t>(c)) * 1099511628211ull;
    return hash ^ (hash >> 29);
  }
  std::string_view Verb(const Seen& seen) const { return std::string_view(verbs_).substr(seen.at, seen.size); }
  void Grow() {
    slots_.assign(std::max<std::size_t>(64, 2 * slots_.size()), kEmpty);
    for (std::size_t i = 0; i < seen_.size(); ++i) {
      std::size_t slot = seen_[i].hash & (slots_.size() - 1);
      while (slots_[slot] != kEmpty) slot = (slot + 1) & (slots_.size() - 1);
      slots_[slot] = static_cast<uint32_t>(i);
    }
  }

  std::vector<uint32_t> slots_;
  std::vector<Seen> seen_;
  std::string verbs_;  // every verb seen, back to back
};

class Checker {
 public:
  Checker(const ExportSource& source, const Cp437Codec& codec) : source_(source), glyphs_(TsvGlyphs(codec)) {}

  std::vector<Finding> Run() {
    // A blank last entry takes no part in the exit pass, so not in the
    // order: a blank entry's place is judged once the next one shows that
    // it is not the last.
    std::optional<Finding> held;
    std::string previous;  // the verb of the entry before
    bool previous_deleted = false;
    std::size_t count = 0;
    const std::string tail = source_.ReadEntries([&](std::size_t first, EntrySpan block) {
      for (std::size_t k = 0; k < block.size(); ++k) {
        const EntryView r = block[k];
        const std::size_t i = first + k;
        const auto number = static_cast<int64_t>(i + 1);
        if (held) findings_.push_back(std::move(*held));
        held.reset();
        NoteWindow(number, r);
        if (r.IsDeleted()) {
          Add(number, "marked deleted: " + Shown(r.Verb()));
        } else if (const auto first_of = first_of_.Insert(i, Unpadded(r.Verb()))) {
          Add(number, "duplicate verb " + Shown(r.Verb()) + " (also entry " + std::to_string(*first_of + 1) + ")");
        }
        if (i > 0 && Before(r.Verb(), r.IsDeleted(), previous, previous_deleted)) {
          Finding finding{number, "out of order: " + Shown(r.Verb()) + " sorts before " + Shown(previous) +
                                      " of entry " + std::to_string(i)};
          if (IsBlankField(r.Verb())) held = std::move(finding);
          else findings_.push_back(std::move(finding));
        }
        previous.assign(r.Verb());
        previous_deleted = r.IsDeleted();
        count = i + 1;
      }
    });
    if (!tail.empty())
      Add(static_cast<int64_t>(count + 1), "trailing partial record of " + std::to_string(tail.size()) + " bytes");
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

  static bool Before(std::string_view a, bool a_deleted, std::string_view b, bool b_deleted) {
    if (a_deleted != b_deleted) return b_deleted;
    return editor::CompareVerbs(a, b) < 0;
  }

  void NoteWindow(int64_t number, EntryView r) {
    const int32_t note_start = r.NoteStart();
    const int16_t note_length = r.NoteLength();
    const uint64_t notes_size = source_.notes_size();
    // Most entries have no window, or one that loads and ends inside the
    // file: no message to make.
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
  FirstOfVerb first_of_;
  std::vector<Finding> findings_;
};

}  // namespace

std::vector<Finding> CheckEntries(const ExportSource& source, const Cp437Codec& codec) {
  return Checker(source, codec).Run();
}

}  // namespace tools
