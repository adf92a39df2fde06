#pragma once
// The notes file that belongs to a verb list git hands a textconv: git
// gives it one file, either the work tree's own or a temporary copy of one
// blob, and the list alone holds only windows into the notes.  The list's
// partner is found by where that content lives: beside the work tree file;
// in the index; or in a commit that holds the blob (the newest that git's
// --find-object names, or its parent where the commit removed it).
#include <optional>
#include <string>

namespace tools {

// The notes file's bytes; nullopt when no place holding this list holds a
// notes file beside it.  Runs git in the current folder (where git runs a
// textconv: the top of the work tree) with the environment git passes.
std::optional<std::string> FindNotesForList(const std::string& list_file);

}  // namespace tools
