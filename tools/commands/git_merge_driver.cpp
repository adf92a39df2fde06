/*
 * Merges one of the two data files for git, which runs a driver on a single file although entries
 * and notes belong together. RunGitMergeDriver hashes the three versions it is given, uses the ids
 * to find the commits they came from, and fetches the other file from those commits. It then
 * merges the three full pairs, lays the result out to suit the other file git will end up with,
 * and writes only its own file over ours. Nothing is written before all three pairs are complete.
 */
#include "tools/commands/git_merge_driver.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>
#include <ostream>
#include <sstream>
#include <vector>

#include "editor/verb_record.h"
#include "tools/commands/entry_lines.h"
#include "tools/commands/git_process.h"
#include "tools/commands/git_setup_command.h"
#include "tools/commands/merge_command.h"
#include "tools/commands/merge_report.h"
#include "tools/model/entry_merge.h"
#include "tools/model/keyed_entries.h"
#include "tools/model/pair_layout.h"
#include "tools/model/plain_file.h"
#include "tools/model/tool_error.h"

extern char** environ;

namespace tools {
namespace {

// The state files of git exist only while a matching operation runs, so a missing one reads as
// empty instead of as an error.
std::string ReadPlainFileIfThere(const std::string& path) {
  if (::access(path.c_str(), F_OK) != 0) return {};
  return ReadPlainFile(path);
}

std::string BlobBytes(const std::string& blob) {
  GitOutput output = RunGit({"cat-file", "blob", blob});
  if (output.status != 0) throw ToolError("git cat-file blob " + blob + " failed");
  return std::move(output.out);
}

// Gives nullopt when the commit is unknown or has no such path; --quiet keeps git from printing an
// error for that.
std::optional<std::string> BlobAt(const std::string& commit, const std::string& path) {
  return GitLine({"rev-parse", "--verify", "--quiet", commit + ":" + path});
}

// The commits that git is merging or picking, where it says: the heads of
// a merge (GITHEAD_<id> in the environment), the picks of a rebase and of
// a cherry-pick of several commits.  A plain cherry-pick names none.
std::vector<std::string> HintedCommits() {
  std::vector<std::string> commits;
  for (char** variable = environ; *variable != nullptr; ++variable) {
    const std::string text = *variable;
    // The id lies between the 8 characters of the prefix and the equals sign:
    // GITHEAD_1a2b3c4=topic gives 1a2b3c4.
    if (text.rfind("GITHEAD_", 0) == 0) commits.push_back(text.substr(8, text.find('=') - 8));
  }
  for (const char* file : {"rebase-merge/done", "sequencer/todo", "MERGE_HEAD", "CHERRY_PICK_HEAD"}) {
    const auto path = GitLine({"rev-parse", "--git-path", file});
    if (!path) continue;
    std::istringstream lines(ReadPlainFileIfThere(*path));
    std::string line;
    // Takes each word of 7 or more lowercase hex digits, as in "pick 1a2b3c4 Fix typo". A word of
    // the message such as "defaced" gets in as well, but OtherBlob uses a candidate only if it
    // holds the wanted blob.
    std::vector<std::string> found;
    while (std::getline(lines, line)) {
      std::istringstream words(line);
      std::string word;
      while (words >> word)
        if (word.size() >= 7 && word.find_first_not_of("0123456789abcdef") == std::string::npos) found.push_back(word);
    }
    // The last pick done is the one in progress.
    commits.insert(commits.end(), found.rbegin(), found.rend());
  }
  return commits;
}

// The other file's blob in the commit that holds `blob` at `path`: first
// among `candidates`, then among all commits that brought that blob in.
// nullopt when none does, or when those disagree on the other file.
std::optional<std::string> OtherBlob(const std::string& blob, const std::string& path, const std::string& other,
                                     const std::vector<std::string>& candidates, std::string* commit_found) {
  for (const auto& commit : candidates)
    if (BlobAt(commit, path) == blob) {
      if (commit_found) *commit_found = commit;
      // The first candidate that holds the blob decides, even if it lacks the other file; the
      // search through the history is then not tried.
      return BlobAt(commit, other);
    }
  // --find-object also lists commits that took the blob away, so each commit is checked again
  // below for holding it at this path.
  const GitOutput log = RunGit({"log", "--all", "--reflog", "--format=%H", "--find-object=" + blob});
  std::istringstream lines(log.out);
  std::string commit;
  std::optional<std::string> agreed;
  while (std::getline(lines, commit)) {
    if (BlobAt(commit, path) != blob) continue;
    const auto other_blob = BlobAt(commit, other);
    if (!other_blob) continue;
    // The same bytes have stood beside different versions of the other file, so choosing one would
    // be a guess.
    if (agreed && *agreed != *other_blob) return std::nullopt;
    agreed = other_blob;
    if (commit_found) *commit_found = commit;
  }
  return agreed;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line))
    if (!line.empty()) lines.push_back(line);
  return lines;
}

}  // namespace

int RunGitMergeDriver(bool notes, const std::string& base_file, const std::string& ours_file,
                      const std::string& theirs_file, const std::string& path, const Cp437Codec& codec,
                      std::ostream& err) {
  // The folder keeps its slash, so "data/" can go straight before a file name. At the top of the
  // repository it is empty, and messages show "." instead.
  const std::size_t slash = path.rfind('/');
  const std::string folder = slash == std::string::npos ? "" : path.substr(0, slash + 1);
  const std::string other = folder + (notes ? editor::kVerbListFile : editor::kNotesFile);
  const std::string shown = folder.empty() ? "." : folder.substr(0, folder.size() - 1);

  // Base, ours, theirs: the arrays below keep this order, and the kept side is an index into it.
  const std::string mine[3] = {ReadPlainFile(base_file), ReadPlainFile(ours_file), ReadPlainFile(theirs_file)};
  const auto hash = [](const std::string& file) {
    // With --no-filters the bytes are hashed as they stand. A conversion such as line endings
    // would give an id that no commit holds.
    const auto blob = GitLine({"hash-object", "--no-filters", "--", file});
    if (!blob) throw ToolError("git hash-object failed on " + file);
    return *blob;
  };
  const std::string base_blob = hash(base_file), ours_blob = hash(ours_file), theirs_blob = hash(theirs_file);

  std::string theirs_commit;
  const auto ours_other = OtherBlob(ours_blob, path, other, {"HEAD"}, nullptr);
  const auto theirs_other = OtherBlob(theirs_blob, path, other, HintedCommits(), &theirs_commit);
  std::vector<std::string> base_candidates;
  // A merge has its base among the merge bases; a pick or a rebase step uses a parent of the
  // picked commit. Both kinds are tried, as the driver isn't told which operation is running.
  if (!theirs_commit.empty()) {
    base_candidates = Lines(RunGit({"merge-base", "--all", "HEAD", theirs_commit}).out);
    for (const auto& parent : Lines(RunGit({"rev-parse", theirs_commit + "^@"}).out)) base_candidates.push_back(parent);
  }
  const auto base_other = OtherBlob(base_blob, path, other, base_candidates, nullptr);
  // Ends with ours_file untouched, since a merge without the matching other file could join
  // entries to the wrong notes.
  if (!ours_other || !theirs_other || !base_other) {
    err << kProgram << ": " << path << ": cannot find " << other << " of the "
        << (!ours_other ? "ours" : !theirs_other ? "theirs" : "base")
        << " side in git (a merge of several merge bases, or a commit no branch holds); merge the folders with "
           "verbtool merge\n";
    return kExitFindings;
  }
  const std::string others[3] = {BlobBytes(*base_other), BlobBytes(*ours_other), BlobBytes(*theirs_other)};

  DataImage images[3];
  for (int side = 0; side < 3; ++side)
    images[side] = notes ? DataImage::FromFiles(others[side], mine[side]) : DataImage::FromFiles(mine[side], others[side]);
  // Entries are compared by key and not by place, so a record that moved within the file still
  // meets its counterpart.
  EntryMergeResult merged = MergeEntries(KeyEntries(images[0]), KeyEntries(images[1]), KeyEntries(images[2]));
  CheckEntryCount(merged.entries.size(), path);

  // What git does with the other file when no driver runs for it: the side
  // that changed it, or ours when neither or both the same way did.
  const std::string& ob = *base_other;
  const std::string& oo = *ours_other;
  const std::string& ot = *theirs_other;
  // Three different ids mean that git has to merge the other file too, and the driver's run on
  // that file can lay out the same merged pair. The layout is then free to change both files.
  const bool other_free = oo != ot && ot != ob && oo != ob;
  // If theirs equals the base, only ours can have changed and side 1 stays; if ours equals the
  // base and theirs differs, git takes side 2.
  const int kept_side = (oo == ot || ot == ob) ? 1 : 2;
  // With the other file fixed, only this one can give way: the notes are laid out to fit the kept
  // list, or the list to point into the kept notes. Entries that can't be made to fit come back as
  // misfits.
  PairLayout layout;
  if (other_free) layout = LayOutPair(merged.entries, images[1].notes);
  else if (notes) layout = LayOutOverList(merged.entries, images[kept_side], images[kept_side].notes);
  else layout = LayOutIntoNotes(merged.entries, images[kept_side].notes);
  // Git takes the merge result from the file it passed as ours.
  OverwritePlainFile(ours_file, notes ? layout.image.notes : layout.image.VerbListBytes());

  for (const auto& key : layout.misfits)
    err << kProgram << ": " << path << ": " << ShownKey(key, codec)
        << ": the merged entry does not fit the " << other << " that git keeps; look at it after the merge\n";
  for (const auto& conflict : merged.conflicts)
    err << kProgram << ": " << shown << (IsConflict(conflict) ? ": conflict: " : ": kept edit: ")
        << ConflictLines({conflict}, codec);
  // Stored for the whole folder, so that the conflicts can be listed after this process has ended.
  KeepConflicts(folder.empty() ? "." : shown, merged.conflicts, codec);
  const std::size_t conflicts = ConflictCount(merged.conflicts);
  if (conflicts > 0)
    err << kProgram << ": " << shown << ": " << conflicts << " conflicts in the dictionary (ours kept); "
        << "`verbtool conflicts` lists them again\n";
  else if (!merged.conflicts.empty())
    err << kProgram << ": " << shown << ": the edits of entries deleted on the other side kept; "
        << "`verbtool conflicts` lists them again\n";
  // A misfit fails the run even without a conflict, so git doesn't take the file as cleanly
  // merged. Kept edits alone are reported but still count as success.
  return conflicts == 0 && layout.misfits.empty() ? kExitOk : kExitFindings;
}

}  // namespace tools
