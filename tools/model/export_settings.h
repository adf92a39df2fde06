#pragma once
// What the command line tells an export writer beyond the data.
#include <string>
#include <utility>

namespace tools {

struct ExportSettings {
  // The languages, the options of the other forms set by name.
  ExportSettings(std::string verbs_lang = "de", std::string definitions_lang = "en")
      : lang(std::move(verbs_lang)), meta_lang(std::move(definitions_lang)) {}

  // Language tags (IsLanguageTag) for the formats that carry them: the
  // language of the verbs, and the language that describes them (in
  // lexicography, the metalanguage: definitions and notes).
  std::string lang;
  std::string meta_lang;
  // For the formats people read (html): the BCP 47 tag of the locale whose
  // alphabetical order the entries take (Collation); empty: the editor's.
  std::string collate;
  // The HTML page: its title (empty: the format's own); the fields shown
  // beside the headword; the date of the data (ISO 8601, the newest change
  // of the two files; empty: not known, not shown).
  std::string title;
  bool show_flags = true, show_definition = true, show_note = true;
  std::string data_date;
  // Laid out into printed pages by a script of its own, each with guide
  // words and its number.
  bool paged = false;
  // Followed by a reversal index of the definitions' words (ReversalIndex).
  bool index = false;
};

}  // namespace tools
