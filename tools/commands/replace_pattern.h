#pragma once
// A regular expression and its replacement over UTF-8 text, through
// pcre2_substitute: the pattern as `find` takes it (PCRE2, UTF, Unicode
// properties), the replacement in PCRE2's extended syntax: $1 or ${1} for a
// group, ${name} for a named one, $$ for a dollar, \U \L \u \l \E to change
// case, \\ for a backslash; a group that took no part gives nothing.
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace tools {

class ReplacePattern {
 public:
  // `first`: only the first match of a text is replaced, else all of them.
  // Throws ToolError (exit status 2) for a pattern that does not compile.
  ReplacePattern(std::string_view pattern, std::string_view replacement, bool caseless, bool first);
  ~ReplacePattern();
  ReplacePattern(ReplacePattern&&) noexcept;
  ReplacePattern& operator=(ReplacePattern&&) noexcept;

  // `text` (valid UTF-8) with the replacement made; nullopt when the
  // pattern does not match.  Throws ToolError for a replacement that is not
  // one, or a match that gives up.
  std::optional<std::string> Apply(std::string_view text) const;

 private:
  struct Compiled;
  std::unique_ptr<Compiled> compiled_;
  std::string replacement_;
  bool first_ = false;
};

}  // namespace tools
