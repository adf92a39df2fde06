#pragma once
// What the command line tells an import reader beyond the file: for the
// lexicon formats (LIFT, MDF), which entries and which of their languages
// become the dictionary.
#include <string>
#include <vector>

namespace tools {

struct ImportSettings {
  // Keep only entries with a sense of one of these parts of speech (the
  // value as the file gives it, compared without regard to ASCII case);
  // empty: every entry.
  std::vector<std::string> parts_of_speech;
  // The language of the verbs and of the definitions and notes; empty: the
  // one the file uses most for each.
  std::string lang;
  std::string meta_lang;
  // The entries layout: text that code page 437 lacks mapped to the
  // nearest it has (TextMapping), the count in the document's summary.
  bool map_text = false;
};

}  // namespace tools
