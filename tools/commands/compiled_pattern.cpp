/*
 * Holds a PCRE2 pattern and its match data together, from a compile in the constructor to the
 * release in the destructor.
 */
#include "tools/commands/compiled_pattern.h"

#include "tools/model/tool_error.h"

namespace tools {

std::string PatternErrorText(int code) {
  PCRE2_UCHAR buffer[256];
  const int n = pcre2_get_error_message(code, buffer, sizeof buffer);
  // The length leaves out the terminating zero. A negative result, as for an unknown code, falls
  // through to the bare number.
  if (n > 0) return std::string(reinterpret_cast<const char*>(buffer), static_cast<std::size_t>(n));
  std::string text = "error ";
  text += std::to_string(code);
  return text;
}

CompiledPattern::CompiledPattern(std::string_view pattern, bool caseless) {
  int error = 0;
  PCRE2_SIZE offset = 0;
  const uint32_t options = PCRE2_UTF | PCRE2_UCP | (caseless ? PCRE2_CASELESS : 0u);
  code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.data()), pattern.size(), options, &error, &offset, nullptr);
  if (code == nullptr)
    throw ToolError("regular expression at character " + std::to_string(offset + 1) + ": " + PatternErrorText(error));
  // Plain matching where there is no JIT.
  jit = pcre2_jit_compile(code, PCRE2_JIT_COMPLETE) == 0;
  data = pcre2_match_data_create_from_pattern(code, nullptr);
  if (data == nullptr) {
    // The destructor does not run for an object whose constructor throws, so the compiled code has
    // to be freed here.
    pcre2_code_free(code);
    throw ToolError("out of memory");
  }
}

CompiledPattern::~CompiledPattern() {
  pcre2_match_data_free(data);
  pcre2_code_free(code);
}

}  // namespace tools
