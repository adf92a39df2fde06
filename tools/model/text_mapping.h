#pragma once
// Text that code page 437 lacks, mapped to the nearest text it has, for
// word lists from elsewhere: typographic quotes, dashes and the ellipsis
// by a table of their own (’ to ', “ ” „ to ", … to ..., – — to -), any
// other character by ICU's transliteration to Latin and then ASCII where
// that gives text the code page has.  A character neither gives is left as
// it is, for the reader's error to name.
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "tools/model/cp437_codec.h"
#include "tools/model/unicode_library.h"

namespace tools {

class TextMapping {
 public:
  // Loads verbtool's module for ICU; throws ToolError when it is missing.
  explicit TextMapping(const Cp437Codec& codec);
  ~TextMapping();
  TextMapping(const TextMapping&) = delete;
  TextMapping& operator=(const TextMapping&) = delete;

  // `utf8` with every character that has no byte mapped; invalid UTF-8 is
  // left as it is.
  std::string Map(std::string_view utf8);
  // The characters mapped so far.
  std::size_t mapped() const { return mapped_; }

 private:
  std::string Nearest(char32_t code_point) const;

  struct Close {
    const UnicodeLibrary* library;
    void operator()(void* transliterator) const { library->close_to_ascii(transliterator); }
  };

  const Cp437Codec& codec_;
  const UnicodeLibrary& library_;
  std::unique_ptr<void, Close> to_ascii_;  // nullptr where ICU lacks the rule
  std::size_t mapped_ = 0;
};

// "N characters mapped to code page 437" for an import's summary.
std::string MappedSummary(std::size_t mapped);

}  // namespace tools
