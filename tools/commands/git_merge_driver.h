#pragma once
// `verbtool git-merge-driver [--notes] O A B P`: git's merge driver for
// either data file.  Git hands a driver one path: the three versions of
// that file in O (base), A (ours, where the result goes) and B (theirs).
// The windows of the list point into the notes, so the driver finds the
// other file's three versions in git itself (ours from HEAD, theirs and the
// base from the commits that hold B and O) and merges the pair; each of
// the two drivers writes its half, both from the same merge.  Where git
// takes the other file from one side whole (it changed on one side only
// and no driver runs for it), the half written here is made to fit that
// file, or the entries that cannot be are conflicts.
#include <iosfwd>
#include <string>

#include "tools/model/cp437_codec.h"

namespace tools {

// 0 clean, 1 conflicts (or trouble, said on `err`): git then marks the
// path conflicted.  P is the path in the work tree, from its top.
int RunGitMergeDriver(bool notes, const std::string& base, const std::string& ours, const std::string& theirs,
                      const std::string& path, const Cp437Codec& codec, std::ostream& err);

}  // namespace tools
