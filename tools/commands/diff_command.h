#pragma once
// `verbtool diff [A] B`: what changed from dictionary A to dictionary B,
// entry by entry; with one folder, from its backup pair to the pair.
#include <iosfwd>
#include <string>
#include <vector>

#include "tools/model/cp437_codec.h"
#include "tools/model/data_image.h"

namespace tools {

// kExitOk when the entries are the same, kExitFindings when they differ.
// Throws ToolError.
int RunDiff(const std::vector<std::string>& folders, bool json, const Cp437Codec& codec, std::ostream& out);

// The backup pair of a folder: verblist.vrb.bak with Verbnote.vrb.bak when
// that was made with it, else with the notes file itself (the editor's exit
// pass backs up the list only; its saves write the notes in place).
DataImage ReadBackupPair(const std::string& folder);

// The differences as `diff` prints them; "" for none.
std::string DiffText(const DataImage& from, const DataImage& to, const Cp437Codec& codec);

}  // namespace tools
