#pragma once
// A regular expression compiled as find takes it: PCRE2 in UTF mode, with
// Unicode properties for \w, \d and case (so -i takes Ä for ä), JIT-compiled
// where PCRE2 has a JIT, and its match data.  What find's and replace's
// patterns share.
#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <string>
#include <string_view>

namespace tools {

struct CompiledPattern {
  // Throws ToolError (exit status 2) with PCRE2's message and the character
  // for a pattern that does not compile.
  CompiledPattern(std::string_view pattern, bool caseless);
  ~CompiledPattern();
  CompiledPattern(const CompiledPattern&) = delete;
  CompiledPattern& operator=(const CompiledPattern&) = delete;

  pcre2_code* code = nullptr;
  pcre2_match_data* data = nullptr;
  bool jit = false;  // pcre2_jit_match may be called
};

// PCRE2's message for an error code.
std::string PatternErrorText(int code);

}  // namespace tools
