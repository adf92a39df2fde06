#pragma once
// The rules a lexicon file's entry (LIFT, MDF) is taken into the dictionary
// by, whatever the format: the definition and the note made from its
// texts, the checks of what the data files can hold, and the count of what
// was read, imported and skipped.  Nothing is cut or dropped unsaid: an
// entry that does not fit is named in ImportDocument::skipped and left out.
#include <array>
#include <cstddef>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "tools/model/cp437_codec.h"
#include "tools/model/import_builder.h"

namespace tools {

// A text of the entry that goes into the note: "[marker] text", or the
// text alone for an empty marker.
struct LexiconPart {
  std::string marker;
  std::string text;  // UTF-8
};

struct LexiconEntry {
  std::size_t line = 0;
  std::string verb;        // UTF-8, as the file has it
  std::string definition;  // UTF-8; what does not fit goes into the note first
  std::vector<LexiconPart> parts;
  std::string letters, flags;  // as ImportRow has them
};

enum class SkipReason {
  kNoVerb,          // no form in the verbs' language, or an empty one
  kOtherPart,       // no sense of the parts of speech asked for (counted only)
  kDeletedInFile,   // the file marks it deleted (counted only)
  kVerbTooLong,
  kDeletedMark,     // the verb begins with "~", the editor's mark of a deleted entry
  kNoByte,          // a character code page 437 lacks
  kNoteTooLong,
  kNotesFull,
};
inline constexpr std::size_t kSkipReasons = 8;

// The marker of the part of a definition that did not fit its field.
inline constexpr const char* kDefinitionRestMarker = "...";

class LexiconImport {
 public:
  LexiconImport(const Cp437Codec& codec, ImportDocument& document) : codec_(codec), doc_(document) {}

  // One entry read from the file.
  void Read() { ++read_; }
  // Left out, for a reason only counted (kOtherPart, kDeletedInFile) or
  // named with `verb`.
  void Skip(SkipReason reason, std::size_t line, std::string_view verb, std::string message = {});
  // Checked and, when it fits, added to the document as a row.
  void Add(const LexiconEntry& entry);
  // Something of the file that no entry takes (a marker, an element).
  void Unused(std::string_view name) { ++unused_[std::string(name)]; }

  // "N entries read, M imported, K skipped (...)", with what was not used;
  // `languages` (may be empty) says which languages were taken.
  void Summarize(std::string_view languages);

  // The 64 bytes of the definition field cut at the last blank that lets
  // them fit, and the rest.
  static std::size_t DefinitionCut(std::string_view bytes);
  // The note `entry` gives, in UTF-8, without the definition's rest.
  static std::string JoinParts(const std::vector<LexiconPart>& parts);

 private:
  const Cp437Codec& codec_;
  ImportDocument& doc_;
  std::size_t read_ = 0;
  std::size_t imported_ = 0;
  std::array<std::size_t, kSkipReasons> skipped_{};
  std::map<std::string, std::size_t> unused_;
  std::size_t notes_size_ = 0;
};

// `utf8` with each letter and combining mark that code page 437 has as one
// letter (a + U+0301 as \u00E1) put together, as Unicode's composed form
// has them: lexicon programs often keep text decomposed.
std::string ComposeForCp437(std::string_view utf8);

// Case-insensitive (ASCII) equality, for part-of-speech values.
bool SameAsciiCase(std::string_view a, std::string_view b);

// The sense an entry is imported by: the first whose part of speech is one
// of `wanted` (--pos), senses.size() when none is; the first sense when
// nothing is wanted.  Sense has a part_of_speech.
template <typename Sense>
std::size_t ChosenSense(const std::vector<Sense>& senses, const std::vector<std::string>& wanted) {
  if (wanted.empty()) return 0;
  for (std::size_t k = 0; k < senses.size(); ++k)
    for (const auto& part : wanted)
      if (SameAsciiCase(senses[k].part_of_speech, part)) return k;
  return senses.size();
}

}  // namespace tools
