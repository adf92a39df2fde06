#pragma once
// verbtool's writers of the data files (import, import --force, compact
// --notes, and a compact that finishes an interrupted import) as cases for
// the fault, kill and crash tests: each prepares a folder, runs on a
// HostFiles that the test may make fail, and names the pairs it may leave.
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "console/host_files.h"
#include "editor/data_files.h"
#include "tests/tools/tool_fixture.h"
#include "tools/commands/folder_compaction.h"
#include "tools/commands/import_command.h"
#include "tools/model/data_folder.h"
#include "tools/model/pair_writer.h"
#include "tools/model/tool_error.h"

namespace tools_test {

using testing_support::TempFolder;

struct Pair {
  std::optional<std::string> list, notes;
  bool operator==(const Pair&) const = default;
};

inline std::optional<std::string> ReadIfThere(const std::string& path) {
  if (::access(path.c_str(), F_OK) != 0) return std::nullopt;
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The pair as the programs see it in `folder` (through links).
inline Pair PairIn(const std::string& folder) {
  return {ReadIfThere(folder + "/" + editor::kVerbListFile), ReadIfThere(folder + "/" + editor::kNotesFile)};
}

inline std::string Describe(const Pair& pair) {
  auto one = [](const std::optional<std::string>& file) {
    return file ? std::to_string(file->size()) + " bytes" : std::string("missing");
  };
  return "list " + one(pair.list) + ", notes " + one(pair.notes);
}

// Names in `folder` (not "." and "..").
inline std::vector<std::string> NamesIn(const std::string& folder) {
  std::vector<std::string> names;
  if (DIR* dir = ::opendir(folder.c_str())) {
    while (const dirent* e = ::readdir(dir)) {
      const std::string name = e->d_name;
      if (name != "." && name != "..") names.push_back(name);
    }
    ::closedir(dir);
  }
  std::sort(names.begin(), names.end());
  return names;
}

// Names in `folder` that are none of the data files, their backups or `also`.
inline std::vector<std::string> LeftOver(const std::string& folder, const std::vector<std::string>& also = {}) {
  std::vector<std::string> left;
  for (const std::string& name : NamesIn(folder)) {
    if (name == editor::kVerbListFile || name == editor::kNotesFile || name == tools::kListBackup ||
        name == tools::kNotesBackup || std::find(also.begin(), also.end(), name) != also.end())
      continue;
    left.push_back(name);
  }
  return left;
}

struct WriterCase {
  const char* name;
  // Where the programs work, below the test's folder ("" for the folder
  // itself), and a folder that holds the real files when they are links.
  std::string root;
  std::string real;
  std::function<void(const TempFolder&)> prepare;
  // One run on `files`, rooted at the working folder; throws ToolError.
  std::function<void(console::HostFiles&, const std::string& root)> run;
  Pair old_pair;
  // The old files are kept as .bak in the working folder once the new pair
  // stands.
  bool keeps_backups = false;

  std::string Root(const TempFolder& folder) const { return root.empty() ? folder.path() : folder.File(root); }
};

inline void PrintTo(const WriterCase& c, std::ostream* os) { *os << c.name; }

// The next writer's first step: the work of an interrupted one ended.
// "" when it went through, else its message.
inline std::string RecoverIn(const std::string& root) {
  console::HostFiles files(root);
  tools::DataFolder data(files, root);
  try {
    tools::PairWriter(files, data).Recover();
  } catch (const tools::ToolError& error) {
    return error.what();
  }
  return "";
}

inline const tools::DataImage& OldImage() {
  // Out of order, one entry marked deleted, note text that no entry shows.
  static const tools::DataImage image =
      Image({Entry("sehen", 3, 12, 6, "to see"), Entry("~alt", 0, 1, 4), Entry("gehen", 1, 5, 4, "to go")},
            "....geht---sieht.....");
  return image;
}

inline const tools::DataImage& NewImage() {
  static const tools::DataImage image =
      Image({Entry("essen", 5, 1, 4, "to eat"), Entry("haben", 0, 5, 3, "to have"), Entry("laufen")}, "isstHat.");
  return image;
}

inline void WriteOld(const TempFolder& folder, const std::string& where = "") {
  const std::string prefix = where.empty() ? "" : where + "/";
  folder.Write(prefix + editor::kVerbListFile, OldImage().VerbListBytes());
  folder.Write(prefix + editor::kNotesFile, OldImage().notes);
}

inline void Import(console::HostFiles& files, const std::string& root, bool force) {
  tools::DataFolder data(files, root);
  std::ostringstream err;
  tools::ImportInto(files, data, NewImage(), force, err);
}

inline std::vector<WriterCase> WriterCases() {
  const Pair old_pair{OldImage().VerbListBytes(), OldImage().notes};
  return {
      {"import_into_a_new_folder", "", "", [](const TempFolder&) {},
       [](console::HostFiles& files, const std::string& root) { Import(files, root, false); }, Pair{}, false},
      {"import_force_over_a_pair", "", "", [](const TempFolder& folder) { WriteOld(folder); },
       [](console::HostFiles& files, const std::string& root) { Import(files, root, true); }, old_pair, true},
      {"import_force_with_the_same_notes", "", "", [](const TempFolder& folder) { WriteOld(folder); },
       [](console::HostFiles& files, const std::string& root) {
         tools::DataFolder data(files, root);
         std::ostringstream err;
         tools::ImportInto(files, data, Image({Entry("neu", 0, 5, 4, "new")}, OldImage().notes), true, err);
       },
       old_pair, true},
      {"import_force_through_links", "links", "real",
       [](const TempFolder& folder) {
         ::mkdir(folder.File("links").c_str(), 0755);
         ::mkdir(folder.File("real").c_str(), 0755);
         WriteOld(folder, "real");
         for (const char* name : {editor::kVerbListFile, editor::kNotesFile})
           if (::symlink((std::string("../real/") + name).c_str(), folder.File(std::string("links/") + name).c_str()) != 0)
             ADD_FAILURE() << "symlink";
       },
       [](console::HostFiles& files, const std::string& root) { Import(files, root, true); }, old_pair, true},
      {"compact_notes", "", "", [](const TempFolder& folder) { WriteOld(folder); },
       [](console::HostFiles& files, const std::string& root) {
         tools::DataFolder data(files, root);
         data.LockForWriting();
         tools::FolderCompaction(files, data).Run(true);
       },
       old_pair, true},
      // An import --force cut short once the notes were replaced: the
      // journal decides the imported pair, which a compact then finishes.
      {"compact_after_a_cut_short_import", "", "",
       [](const TempFolder& folder) {
         WriteOld(folder);
         console::HostFiles files(folder.path());
         files.InjectFault(console::FileOp::kWrite, 1, EIO, std::string(editor::kVerbListFile) + ".new");
         EXPECT_THROW(Import(files, folder.path(), true), tools::ToolError);
         EXPECT_EQ(PairIn(folder.path()).notes, NewImage().notes);
       },
       [](console::HostFiles& files, const std::string& root) {
         tools::DataFolder data(files, root);
         data.LockForWriting();
         tools::FolderCompaction(files, data).Run(false);
       },
       Pair{NewImage().VerbListBytes(), NewImage().notes}, false},
  };
}

}  // namespace tools_test
