#include "tools/commands/replace_pattern.h"

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include "tools/model/tool_error.h"

namespace tools {
namespace {
std::string ErrorText(int code) {
  PCRE2_UCHAR buffer[256];
  const int n = pcre2_get_error_message(code, buffer, sizeof buffer);
  return n > 0 ? std::string(reinterpret_cast<const char*>(buffer), static_cast<std::size_t>(n))
               : "error " + std::to_string(code);
}
}  // namespace

struct ReplacePattern::Compiled {
  pcre2_code* code = nullptr;
  pcre2_match_data* data = nullptr;
  ~Compiled() {
    pcre2_match_data_free(data);
    pcre2_code_free(code);
  }
};

ReplacePattern::ReplacePattern(std::string_view pattern, std::string_view replacement, bool caseless, bool first)
    : compiled_(std::make_unique<Compiled>()), replacement_(replacement), first_(first) {
  int code = 0;
  PCRE2_SIZE offset = 0;
  const uint32_t options = PCRE2_UTF | PCRE2_UCP | (caseless ? PCRE2_CASELESS : 0u);
  compiled_->code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.data()), pattern.size(), options, &code,
                                  &offset, nullptr);
  if (compiled_->code == nullptr)
    throw ToolError("regular expression at character " + std::to_string(offset + 1) + ": " + ErrorText(code));
  pcre2_jit_compile(compiled_->code, PCRE2_JIT_COMPLETE);  // plain matching where there is no JIT
  compiled_->data = pcre2_match_data_create_from_pattern(compiled_->code, nullptr);
  if (compiled_->data == nullptr) throw ToolError("out of memory");
}

ReplacePattern::~ReplacePattern() = default;
ReplacePattern::ReplacePattern(ReplacePattern&&) noexcept = default;
ReplacePattern& ReplacePattern::operator=(ReplacePattern&&) noexcept = default;

std::optional<std::string> ReplacePattern::Apply(std::string_view text) const {
  // The replacement is checked as UTF-8 by PCRE2 on each call, the text too.
  const uint32_t options = PCRE2_SUBSTITUTE_EXTENDED | PCRE2_SUBSTITUTE_UNSET_EMPTY |
                           PCRE2_SUBSTITUTE_OVERFLOW_LENGTH | (first_ ? 0u : PCRE2_SUBSTITUTE_GLOBAL);
  std::string out(text.size() + replacement_.size() + 64, '\0');
  for (int tries = 0; tries < 2; ++tries) {
    PCRE2_SIZE length = out.size();
    const int rc = pcre2_substitute(compiled_->code, reinterpret_cast<PCRE2_SPTR>(text.data()), text.size(), 0,
                                    options, compiled_->data, nullptr,
                                    reinterpret_cast<PCRE2_SPTR>(replacement_.data()), replacement_.size(),
                                    reinterpret_cast<PCRE2_UCHAR*>(out.data()), &length);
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
    if (rc <= PCRE2_ERROR_UTF8_ERR1 && rc >= PCRE2_ERROR_UTF8_ERR21) throw ToolError("replacement: " + ErrorText(rc));
    if (rc == PCRE2_ERROR_BADREPLACEMENT || rc == PCRE2_ERROR_BADREPESCAPE || rc == PCRE2_ERROR_REPMISSINGBRACE ||
        rc == PCRE2_ERROR_BADSUBSTITUTION || rc == PCRE2_ERROR_BADSUBSPATTERN || rc == PCRE2_ERROR_NOSUBSTRING)
      throw ToolError("replacement at character " + std::to_string(length + 1) + ": " + ErrorText(rc));
    throw ToolError("regular expression: " + ErrorText(rc));
  }
  throw ToolError("replacement: the text grew while it was made");
}

}  // namespace tools
