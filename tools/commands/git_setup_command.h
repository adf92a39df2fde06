#pragma once
// `verbtool git-setup`: a git work tree taught the two data files.  The
// folder's .gitattributes gets a diff driver with a textconv and a merge
// driver for each file; the repository's own config (git config --local)
// gets the commands, which run this verbtool.  A driver of the same name
// that verbtool did not write is never replaced.  Also the textconv
// commands themselves (`verbtool git-textconv [--notes] FILE`).
#include <iosfwd>
#include <string>

#include "tools/model/cp437_codec.h"

namespace tools {

// The name that marks the drivers as verbtool's own.
inline constexpr const char* kGitDriverName = "verbtool: the verb list and notes file merged as a pair";

// `folder` is the dictionary's folder inside the work tree.  Throws ToolError.
int RunGitSetup(const std::string& folder, std::ostream& out);

// One line per entry of a verb list file, in file order, marked ones too:
// verb, flag letters, definition; under it the lines of its note's text,
// from the notes file FindNotesForList finds (the windows, marked so, when
// it finds none).
int RunListTextconv(const std::string& path, const Cp437Codec& codec, std::ostream& out);
// The notes file as lines of text: its bytes as glyphs, its line ends kept.
int RunNotesTextconv(const std::string& path, const Cp437Codec& codec, std::ostream& out);

}  // namespace tools
