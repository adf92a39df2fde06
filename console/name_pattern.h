#pragma once
// File name patterns with the PC's meaning.  Only `*` and `?` are wildcards;
// every other character, `[`, `]` and `\` among them, stands for itself, and
// case counts (the host's names do).  On top of a plain match:
//   - `?` matches one character, or nothing where the name's part ends: a run
//     of `?` that closes a part of the pattern (before a `.` or at its end)
//     matches the end of the name or the dot there (and never takes that
//     dot), so `verb?.vrb` finds `verb.vrb` as well as `verbs.vrb`, and
//     `verb???` finds `verb` but not `verb.x`;
//   - a `.` followed only by wildcards also matches the end of the name, so
//     `*.*` and `README.*` find `README`, a name without an extension;
//   - a `*` directly before a `.` never runs past the name's last dot, so
//     `*.` finds only names without an extension.
#include <string_view>

namespace console {

bool MatchesNamePattern(std::string_view pattern, std::string_view name);

}  // namespace console
