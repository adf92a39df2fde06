#include "tools/commands/text_pattern.h"

#include "tools/commands/compiled_pattern.h"
#include "tools/model/tool_error.h"

namespace tools {

struct TextPattern::Compiled : CompiledPattern {
  using CompiledPattern::CompiledPattern;
};

TextPattern::TextPattern(std::string_view pattern, bool caseless)
    : compiled_(std::make_unique<Compiled>(pattern, caseless)) {}

TextPattern::~TextPattern() = default;
TextPattern::TextPattern(TextPattern&&) noexcept = default;
TextPattern& TextPattern::operator=(TextPattern&&) noexcept = default;

bool TextPattern::Matches(std::string_view text) const {
  // The text is the code page's glyphs, valid UTF-8 by construction; the
  // JIT's own entry skips the checks pcre2_match makes on every call.
  const auto subject = reinterpret_cast<PCRE2_SPTR>(text.data());
  const int rc = compiled_->jit
                     ? pcre2_jit_match(compiled_->code, subject, text.size(), 0, 0, compiled_->data, nullptr)
                     : pcre2_match(compiled_->code, subject, text.size(), 0, PCRE2_NO_UTF_CHECK, compiled_->data, nullptr);
  if (rc >= 0) return true;
  if (rc == PCRE2_ERROR_NOMATCH) return false;
  throw ToolError("regular expression: " + PatternErrorText(rc));
}

}  // namespace tools
