#include "tools/commands/git_notes_lookup.h"

#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <string_view>
#include <vector>

#include "editor/verb_record.h"
#include "tools/commands/git_process.h"
#include "tools/model/plain_file.h"

namespace tools {
namespace {

// A temporary copy is looked up by content, not by where it lies.
constexpr std::size_t kCommitsTried = 16;

std::optional<std::string> RealPath(const std::string& path) {
  const std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(path.c_str(), nullptr), &std::free);
  if (!resolved) return std::nullopt;
  return std::string(resolved.get());
}

std::string FolderOf(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? std::string() : std::string(path.substr(0, slash + 1));
}

bool IsListPath(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  return path.substr(slash == std::string_view::npos ? 0 : slash + 1) == editor::kVerbListFile;
}

std::optional<std::string> Blob(const std::string& name) {
  const auto id = GitLine({"rev-parse", "--verify", "--quiet", name});
  if (!id) return std::nullopt;
  GitOutput output = RunGit({"cat-file", "blob", *id});
  if (output.status != 0) return std::nullopt;
  return std::move(output.out);
}

// Records of NUL-terminated output.
std::vector<std::string> Records(const std::string& text) {
  std::vector<std::string> records;
  std::size_t start = 0;
  for (std::size_t end; (end = text.find('\0', start)) != std::string::npos; start = end + 1)
    records.push_back(text.substr(start, end - start));
  return records;
}

// "<mode> <type|stage> <id>\t<path>" as ls-tree and ls-files -s write them.
struct Listed {
  std::string id, path, middle;
};
std::optional<Listed> ParseListed(const std::string& record) {
  const std::size_t tab = record.find('\t');
  if (tab == std::string::npos) return std::nullopt;
  std::istringstream words(record.substr(0, tab));
  std::string mode, first, second;
  if (!(words >> mode >> first >> second)) return std::nullopt;
  // ls-tree: mode type id; ls-files -s: mode id stage.
  if (first == "blob") return Listed{second, record.substr(tab + 1), first};
  return Listed{first, record.substr(tab + 1), second};
}

// The notes beside a list with blob `id` in tree-ish `rev`.
std::optional<std::string> NotesInTree(const std::string& rev, const std::string& id) {
  const GitOutput tree = RunGit({"ls-tree", "-r", "-z", "--full-tree", rev});
  if (tree.status != 0) return std::nullopt;
  for (const auto& record : Records(tree.out)) {
    const auto listed = ParseListed(record);
    if (!listed || listed->id != id || !IsListPath(listed->path)) continue;
    if (auto notes = Blob(rev + ":" + FolderOf(listed->path) + editor::kNotesFile)) return notes;
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::string> FindNotesForList(const std::string& list_file) {
  // The work tree's own file: its notes lie beside it.
  if (const auto top = GitLine({"rev-parse", "--show-toplevel"})) {
    const auto real = RealPath(list_file);
    const auto real_top = RealPath(*top);
    if (real && real_top && real->rfind(*real_top + "/", 0) == 0) {
      const std::string notes = FolderOf(*real) + editor::kNotesFile;
      if (::access(notes.c_str(), R_OK) == 0) return ReadPlainFile(notes);
      return std::nullopt;
    }
  }
  const auto id = GitLine({"hash-object", "--no-filters", "--", list_file});
  if (!id) return std::nullopt;
  // Staged.
  const GitOutput index = RunGit({"ls-files", "-s", "-z"});
  if (index.status == 0)
    for (const auto& record : Records(index.out)) {
      const auto listed = ParseListed(record);
      if (!listed || listed->id != *id || listed->middle != "0" || !IsListPath(listed->path)) continue;
      // Appended piece by piece: GCC 12 at -O3 takes ":" + text for an
      // overlapping copy.
      std::string staged = ":";
      staged += FolderOf(listed->path);
      staged += editor::kNotesFile;
      if (auto notes = Blob(staged)) return notes;
    }
  // Committed: the commits that brought the blob in or took it out.
  std::string find_object = "--find-object=";
  find_object += *id;
  const GitOutput log = RunGit({"log", "--all", "--format=%H", find_object});
  std::istringstream commits(log.out);
  std::size_t tried = 0;
  for (std::string commit; tried < kCommitsTried && std::getline(commits, commit); ++tried) {
    if (auto notes = NotesInTree(commit, *id)) return notes;
    std::istringstream parents(RunGit({"rev-parse", commit + "^@"}).out);
    for (std::string parent; std::getline(parents, parent);)
      if (auto notes = NotesInTree(parent, *id)) return notes;
  }
  return std::nullopt;
}

}  // namespace tools
