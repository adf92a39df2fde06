#pragma once
// The alphabetical order of a language, for what people read (the HTML page,
// find's listing, the entries layout): ICU's collator for a BCP 47 tag, over the glyphs that the
// bytes of the data files stand for.  ICU is reached through verbtool's
// module (tools/model/unicode_library.h), loaded by Create.  The data files themselves keep the
// editor's own order, which its lookup depends on.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "tools/model/cp437_codec.h"
#include "tools/model/entry_list.h"

namespace tools {

class Collation {
 public:
  // nullptr with `error` set when `tag` is not a well-formed tag of a
  // language ICU knows, or names a collation the language does not have.
  // Throws ToolError when verbtool's module is missing.
  static std::unique_ptr<Collation> Create(std::string_view tag, std::string& error);
  ~Collation();
  Collation(const Collation&) = delete;
  Collation& operator=(const Collation&) = delete;

  // A key whose byte order is the language's order of the text: the glyphs
  // of `bytes` without the blanks around them.
  std::string SortKey(std::string_view bytes, const Cp437Codec& codec) const;
  // The letter that a printed dictionary files the text under, in UTF-8:
  // its first character as a capital, or the capital of its base letter
  // where the language weighs the two alike first (Ä under A in German,
  // Ñ its own in Spanish).  Empty for a blank text.
  std::string Initial(std::string_view bytes, const Cp437Codec& codec) const;
  // The positions of `records` in the order of their verbs; entries of equal verbs, and those
  // whose verb is blank (last), keep the order they came in.  A deleted entry
  // goes by its verb without the mark, after the live ones of that verb.
  std::vector<std::size_t> Ranking(EntrySpan records, const Cp437Codec& codec) const;
  // ICU's letter property and small letter of a character, for the words
  // read in the company of the order (the reversal index).
  bool IsLetter(char32_t c) const;
  char32_t Lower(char32_t c) const;
  // The entries so ordered (and what trails them kept behind them).
  EntryList Order(const EntryList& entries, const Cp437Codec& codec) const;

 private:
  struct Collator;  // the module's, kept out of this header
  explicit Collation(std::unique_ptr<Collator> collator);
  std::unique_ptr<Collator> collator_;
};

}  // namespace tools
