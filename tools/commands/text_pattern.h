#pragma once
// A regular expression matched on UTF-8 text: PCRE2 in UTF mode, with
// Unicode properties for \w, \d and case (so -i takes Ä for ä).
#include <memory>
#include <string_view>

namespace tools {

class TextPattern {
 public:
  // Throws ToolError (exit status 2) with PCRE2's message for a pattern
  // that does not compile.
  TextPattern(std::string_view pattern, bool caseless);
  ~TextPattern();
  TextPattern(TextPattern&&) noexcept;
  TextPattern& operator=(TextPattern&&) noexcept;

  // Anywhere in `text`, which must be valid UTF-8.  Throws ToolError when
  // the match gives up (a pattern that backtracks without end).
  bool Matches(std::string_view text) const;

 private:
  struct Compiled;
  std::unique_ptr<Compiled> compiled_;
};

}  // namespace tools
