#include "tools/commands/text_pattern.h"

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <string>

#include "tools/model/tool_error.h"

namespace tools {
namespace {
std::string ErrorText(int code) {
  PCRE2_UCHAR buffer[256];
  const int n = pcre2_get_error_message(code, buffer, sizeof buffer);
  return n > 0 ? std::string(reinterpret_cast<const char*>(buffer), static_cast<std::size_t>(n)) : "error " + std::to_string(code);
}
}  // namespace

struct TextPattern::Compiled {
  pcre2_code* code = nullptr;
  pcre2_match_data* data = nullptr;
  bool jit = false;
  ~Compiled() {
    pcre2_match_data_free(data);
    pcre2_code_free(code);
  }
};

TextPattern::TextPattern(std::string_view pattern, bool caseless) : compiled_(std::make_unique<Compiled>()) {
  int code = 0;
  PCRE2_SIZE offset = 0;
  const uint32_t options = PCRE2_UTF | PCRE2_UCP | (caseless ? PCRE2_CASELESS : 0u);
  compiled_->code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.data()), pattern.size(), options, &code,
                                  &offset, nullptr);
  if (compiled_->code == nullptr)
    throw ToolError("regular expression at character " + std::to_string(offset + 1) + ": " + ErrorText(code));
  // Plain matching where there is no JIT.
  compiled_->jit = pcre2_jit_compile(compiled_->code, PCRE2_JIT_COMPLETE) == 0;
  compiled_->data = pcre2_match_data_create_from_pattern(compiled_->code, nullptr);
  if (compiled_->data == nullptr) throw ToolError("out of memory");
}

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
  throw ToolError("regular expression: " + ErrorText(rc));
}

}  // namespace tools
