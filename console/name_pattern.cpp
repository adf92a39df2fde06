#include "console/name_pattern.h"

#include <cstddef>
#include <vector>

namespace console {
namespace {

// Whether pattern[from...] is a run of `?` that ends the pattern or a dot.
bool QuestionRunClosesAPart(std::string_view pattern, std::size_t from) {
  std::size_t at = from;
  while (at < pattern.size() && pattern[at] == '?') ++at;
  return at == pattern.size() || pattern[at] == '.';
}

bool OnlyWildcardsFrom(std::string_view pattern, std::size_t from) {
  for (std::size_t at = from; at < pattern.size(); ++at)
    if (pattern[at] != '*' && pattern[at] != '?') return false;
  return true;
}

}  // namespace

bool MatchesNamePattern(std::string_view pattern, std::string_view name) {
  const std::size_t p_size = pattern.size();
  const std::size_t n_size = name.size();
  const std::size_t last_dot = name.rfind('.');
  // can[p * (n_size + 1) + n]: pattern[p...] matches name[n...].  Filled from
  // the ends backwards, so no input can make the match take long.
  const std::size_t row = n_size + 1;
  std::vector<char> can((p_size + 1) * row, 0);
  can[p_size * row + n_size] = 1;
  for (std::size_t p = p_size; p-- > 0;) {
    const char c = pattern[p];
    const bool star_before_dot = c == '*' && p + 1 < p_size && pattern[p + 1] == '.';
    const bool closes_a_part = c == '?' && QuestionRunClosesAPart(pattern, p);
    std::size_t after_run = p;
    while (after_run < p_size && pattern[after_run] == '?') ++after_run;
    for (std::size_t n = n_size + 1; n-- > 0;) {
      const bool at_end = n == n_size;
      bool match = false;
      if (c == '*') {
        // Nothing, or one more character (never the last dot when a dot follows).
        match = can[(p + 1) * row + n] != 0;
        if (!match && !at_end && !(star_before_dot && n == last_dot)) match = can[p * row + n + 1] != 0;
      } else if (c == '?') {
        // A run that closes a part stays inside it: it never takes the dot.
        if (!at_end && !(closes_a_part && name[n] == '.')) match = can[(p + 1) * row + n + 1] != 0;
        if (!match && (at_end || name[n] == '.') && closes_a_part) match = can[after_run * row + n] != 0;
      } else if (c == '.' && at_end) {
        // No extension matches one of wildcards only.
        match = OnlyWildcardsFrom(pattern, p + 1);
      } else {
        match = !at_end && name[n] == c && can[(p + 1) * row + n + 1] != 0;
      }
      can[p * row + n] = match ? 1 : 0;
    }
  }
  return can[0] != 0;
}

}  // namespace console
