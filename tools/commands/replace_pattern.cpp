/*
 * Runs PCRE2 substitution on one text at a time. The constructor compiles the pattern once and
 * keeps its own copy of the replacement; Apply makes the new text in a buffer that it enlarges at
 * most once, and turns PCRE2's result code into a text, nullopt or a ToolError. Calls of Apply on
 * one object share its match data, so they must not run at the same time although Apply is const.
 */
#include "tools/commands/replace_pattern.h"

#include "tools/commands/compiled_pattern.h"
#include "tools/model/tool_error.h"

namespace tools {

struct ReplacePattern::Compiled : CompiledPattern {
  using CompiledPattern::CompiledPattern;
};

ReplacePattern::ReplacePattern(std::string_view pattern, std::string_view replacement, bool caseless, bool first)
    : compiled_(std::make_unique<Compiled>(pattern, caseless)), replacement_(replacement), first_(first) {}

// Defaulted here because unique_ptr needs the complete Compiled to delete it, and the header only
// declares that type.
ReplacePattern::~ReplacePattern() = default;
ReplacePattern::ReplacePattern(ReplacePattern&&) noexcept = default;
ReplacePattern& ReplacePattern::operator=(ReplacePattern&&) noexcept = default;

std::optional<std::string> ReplacePattern::Apply(std::string_view text) const {
  // The replacement is checked as UTF-8 by PCRE2 on each call, the text too.
  const uint32_t options = PCRE2_SUBSTITUTE_EXTENDED | PCRE2_SUBSTITUTE_UNSET_EMPTY |
                           PCRE2_SUBSTITUTE_OVERFLOW_LENGTH | (first_ ? 0u : PCRE2_SUBSTITUTE_GLOBAL);
  // A first guess with some room to grow: a text of 10 bytes and a replacement of 5 get 79.
  std::string out(text.size() + replacement_.size() + 64, '\0');
  for (int tries = 0; tries < 2; ++tries) {
    // Goes in as the buffer's size. It comes back as the length of the result without its ending
    // zero, or as the size needed when the buffer was too small.
    PCRE2_SIZE length = out.size();
    const int rc = pcre2_substitute(compiled_->code, reinterpret_cast<PCRE2_SPTR>(text.data()), text.size(), 0,
                                    options, compiled_->data, nullptr,
                                    reinterpret_cast<PCRE2_SPTR>(replacement_.data()), replacement_.size(),
                                    reinterpret_cast<PCRE2_UCHAR*>(out.data()), &length);
    // A result of zero or more is the number of replacements made.
    if (rc == 0) return std::nullopt;
    if (rc > 0) {
      out.resize(length);
      return out;
    }
    if (rc == PCRE2_ERROR_NOMEMORY && tries == 0) {
      out.assign(length, '\0');  // the length it needs, its ending zero included
      continue;
    }
    if (rc == PCRE2_ERROR_NOMATCH) return std::nullopt;
    // The codes are negative and count downwards from ERR1, so ERR1 is the upper end of the range.
    // The text is valid UTF-8 by contract, which leaves the replacement to blame.
    if (rc <= PCRE2_ERROR_UTF8_ERR1 && rc >= PCRE2_ERROR_UTF8_ERR21) throw ToolError("replacement: " + PatternErrorText(rc));
    // For a syntax error in the replacement PCRE2 leaves the offset in `length`; one is added to
    // count from 1.
    if (rc == PCRE2_ERROR_BADREPLACEMENT || rc == PCRE2_ERROR_BADREPESCAPE || rc == PCRE2_ERROR_REPMISSINGBRACE ||
        rc == PCRE2_ERROR_BADSUBSTITUTION || rc == PCRE2_ERROR_BADSUBSPATTERN || rc == PCRE2_ERROR_NOSUBSTRING)
      throw ToolError("replacement at character " + std::to_string(length + 1) + ": " + PatternErrorText(rc));
    throw ToolError("regular expression: " + PatternErrorText(rc));
  }
  throw ToolError("replacement: the text grew while it was made");
}

}  // namespace tools
