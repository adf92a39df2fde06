// Sorting and compacting the verb list on the way out.
#include "editor/exit_pass.h"

#include <sys/stat.h>

#include <cerrno>
#include <filesystem>

#include "common/editor_pass.h"
#include "editor/data_files.h"
#include "editor_fixture.h"

namespace editor_test {
namespace {

class ExitPassTest : public EditorTest {
 protected:
  // Runs the pass directly over the stored files.
  std::string Pass() {
    pc_ = std::make_unique<console::Pc>(host_, dir_.path());
    return PassOn(*pc_);
  }
  std::string PassOn(console::Pc& pc) { return testing_support::RunEditorPass(pc); }
  // Everything but the data files goes, for the next case of a table.
  void TearDownFolder() {
    pc_.reset();
    host_ = console::HeadlessHost{};
    for (const auto& entry : std::filesystem::directory_iterator(dir_.path())) std::filesystem::remove_all(entry);
  }
  std::vector<std::string> Verbs() const {
    std::vector<std::string> out;
    for (const auto& r : Stored()) {
      std::string v = r.Verb;
      while (!v.empty() && (v.back() == ' ' || v.back() == '\0')) v.pop_back();
      out.push_back(v);
    }
    return out;
  }
};

std::vector<editor::VerbRecord> Named(const std::vector<std::string>& verbs) {
  std::vector<editor::VerbRecord> out;
  for (const auto& v : verbs) out.push_back(Entry(v));
  return out;
}

TEST_F(ExitPassTest, SortsAndCutsMarkedEntries) {
  struct Case {
    std::vector<std::string> verbs;
    std::vector<std::string> want;
  };
  const Case cases[] = {
      // Ten entries, the last blank, one marked: both go.
      {{"j", "b", "~h", "d", "c", "g", "f", "e", "a", ""}, {"a", "b", "c", "d", "e", "f", "g", "j"}},
      // Nothing marked: nine sorted, the blank one stays last.
      {{"j", "b", "h", "d", "c", "g", "f", "e", "a", ""}, {"a", "b", "c", "d", "e", "f", "g", "h", "j", ""}},
      {{"cat", "Bear", "apple"}, {"apple", "Bear", "cat"}},
      {{"zu", " leading", "ab"}, {" leading", "ab", "zu"}},
      {{"~~twice", "b", "~once", "a"}, {"a", "b"}},
      // Verbs beginning above "~" sort behind the marks but are never cut.
      {{"\x84rgern", "~weg", "\xFF", "essen", "~~alt"}, {"essen", "\x84rgern", "\xFF"}},
      {{"~a", "~b"}, {}},
      // Exactly one mark and one verb beginning with a byte of 127 or more:
      // the one cut is the marked entry, not the verb sorted behind it.
      {{"\xE4rgern", "~weg", "essen"}, {"essen", "\xE4rgern"}},
      {{"~x", "\x7F"}, {"\x7F"}},
      {{"b", "\x80", "~", "a", ""}, {"a", "b", "\x80"}},
  };
  for (const Case& c : cases) {
    host_ = console::HeadlessHost{};
    Store(Named(c.verbs));
    EXPECT_EQ(Pass(), "");
    EXPECT_EQ(Verbs(), c.want) << c.verbs.size();
  }
}

TEST_F(ExitPassTest, ShowsProgressAndRingsOnce) {
  Store(Named({"b", "a"}));
  EXPECT_EQ(Pass(), "");
  EXPECT_EQ(Line(1), "Please wait while the verbs are sorted.");
  EXPECT_EQ(Line(2), "");
  EXPECT_EQ(Line(3), "Verbs sorted; now saving");
  EXPECT_EQ(Line(4), "All done");
  EXPECT_EQ(host_.bells(), 1);
  EXPECT_EQ(host_.presents(), 3);  // each step reaches the terminal
}

TEST_F(ExitPassTest, KeepsTrailingBytesWhenNothingIsCut) {
  const std::string partial = "partial record";
  dir_.Write(editor::kVerbListFile, Bytes(Named({"b", "a"})) + partial);
  dir_.Write(editor::kNotesFile, "");
  EXPECT_EQ(Pass(), "");
  EXPECT_EQ(dir_.Read(editor::kVerbListFile), Bytes(Named({"a", "b"})) + partial);
}

TEST_F(ExitPassTest, KeepsThePreviousVersionAsBackup) {
  Store(Named({"b", "a"}));
  const std::string before = dir_.Read(editor::kVerbListFile);
  EXPECT_EQ(Pass(), "");
  EXPECT_EQ(dir_.Read("verblist.vrb.bak"), before);
  EXPECT_FALSE(dir_.Exists("verblist.vrb.new"));
}

TEST_F(ExitPassTest, TheBackupIsACopyWhereLinksFailAndNoneMeansNoPass) {
  struct Case {
    const char* what;
    bool backup_folder;  // a folder stands where the backup goes
    bool link_fails;
    std::string message;  // "" when the pass goes through
  };
  // A folder is no file to rename over.
  const std::string not_a_file = console::MessageForError(EISDIR, false);
  const Case cases[] = {
      {"links work", false, false, ""},
      {"links fail: a copy", false, true, ""},
      {"a folder named like the backup", true, false, not_a_file},
      {"a folder, and links fail", true, true, not_a_file},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TearDownFolder();
    Store(Named({"b", "a"}));
    if (c.backup_folder) {
      std::filesystem::create_directory(dir_.File("verblist.vrb.bak"));
    } else {
      dir_.Write("verblist.vrb.bak", "an older backup");
    }
    const std::string before = dir_.Read(editor::kVerbListFile);
    pc_ = std::make_unique<console::Pc>(host_, dir_.path());
    if (c.link_fails) pc_->host_files().InjectFault(console::FileOp::kLink, 1, EXDEV);
    EXPECT_EQ(PassOn(*pc_), c.message);
    if (c.message.empty()) {
      EXPECT_EQ(Verbs(), (std::vector<std::string>{"a", "b"}));
      EXPECT_EQ(dir_.Read("verblist.vrb.bak"), before);
      EXPECT_EQ(Line(4), "All done");
    } else {
      // No backup could be made: the list stays as it was, and the screen
      // never says "All done".
      EXPECT_EQ(dir_.Read(editor::kVerbListFile), before);
      EXPECT_TRUE(std::filesystem::is_directory(dir_.File("verblist.vrb.bak")));
      EXPECT_NE(Line(4), "All done");
    }
    EXPECT_FALSE(dir_.Exists("verblist.vrb.new"));
    EXPECT_FALSE(dir_.Exists("verblist.vrb.bak.new"));
  }
}

TEST_F(ExitPassTest, ASymlinkedListStaysALinkToTheSortedFile) {
  std::filesystem::create_directory(dir_.File("elsewhere"));
  Store(Named({"b", "a"}));
  const std::string before = dir_.Read(editor::kVerbListFile);
  std::filesystem::rename(dir_.File(editor::kVerbListFile), dir_.File("elsewhere/list.vrb"));
  std::filesystem::create_symlink("elsewhere/list.vrb", dir_.File(editor::kVerbListFile));
  EXPECT_EQ(Pass(), "");
  EXPECT_TRUE(std::filesystem::is_symlink(dir_.File(editor::kVerbListFile)));
  EXPECT_EQ(Verbs(), (std::vector<std::string>{"a", "b"}));  // read through the link
  EXPECT_EQ(dir_.Read("elsewhere/list.vrb"), dir_.Read(editor::kVerbListFile));
  EXPECT_FALSE(std::filesystem::is_symlink(dir_.File("verblist.vrb.bak")));
  EXPECT_EQ(dir_.Read("verblist.vrb.bak"), before);
  EXPECT_FALSE(dir_.Exists("elsewhere/list.vrb.new"));
  EXPECT_FALSE(dir_.Exists("verblist.vrb.new"));
}

TEST_F(ExitPassTest, MoreThan1363EntriesStopWithTheFileUntouched) {
  std::vector<std::string> verbs(1364, "x");
  Store(Named(verbs));
  const std::string before = dir_.Read(editor::kVerbListFile);
  EXPECT_EQ(Pass(), "Subscript out of range");
  EXPECT_EQ(dir_.Read(editor::kVerbListFile), before);
  // A blank last entry does not count.
  verbs.back() = "";
  Store(Named(verbs));
  EXPECT_EQ(Pass(), "");
}

TEST_F(ExitPassTest, FailuresLeaveTheOldFileByteForByte) {
  struct Case {
    console::FileOp op;
    int error;
    const char* message;
  };
  const Case cases[] = {
      {console::FileOp::kWrite, ENOSPC, "Disk full"},
      {console::FileOp::kWrite, console::kShortWrite, "Disk full"},
      {console::FileOp::kWrite, EIO, "Device I/O error"},
      {console::FileOp::kSync, EIO, "Device I/O error"},
      {console::FileOp::kRename, EACCES, "Path/File access error"},
      {console::FileOp::kRename, EPERM, "Path/File access error"},
      {console::FileOp::kRename, EROFS, "Permission denied"},
      {console::FileOp::kOpen, EROFS, "Permission denied"},
  };
  for (const Case& c : cases) {
    Store(Named({"c", "~b", "a"}));
    const std::string before = dir_.Read(editor::kVerbListFile);
    pc_ = std::make_unique<console::Pc>(host_, dir_.path());
    editor::DataFiles files(pc_->files());
    files.OpenVerbList();
    files.OpenNotes();
    // The pass makes the calls of `op` after these.
    pc_->host_files().InjectFault(c.op, 1, c.error);
    editor::ExitPass pass(*pc_, files);
    editor::VerbRecord current;
    try {
      pass.SortAndCompact(current);
      ADD_FAILURE() << c.message;
    } catch (const console::ErrorStop& stop) {
      EXPECT_EQ(stop.message(), c.message);
    }
    EXPECT_EQ(dir_.Read(editor::kVerbListFile), before) << c.message;
    EXPECT_FALSE(dir_.Exists("verblist.vrb.new")) << c.message;
  }
}

// Two names of one file, neither followed when it is a symbolic link.
bool SameFile(const std::string& a, const std::string& b) {
  struct stat x {}, y {};
  return ::lstat(a.c_str(), &x) == 0 && ::lstat(b.c_str(), &y) == 0 && x.st_dev == y.st_dev && x.st_ino == y.st_ino;
}

// A pass killed between the backup's rename and the last one leaves the
// backup a second name of the live list (and the older backup as
// verblist.vrb.bak.old): the next start puts that right before any save,
// so the saves of that run never change the backup.
TEST_F(ExitPassTest, TheNextStartPutsABackupLeftAsASecondNameOfTheListRight) {
  enum class Backup { kNone, kLinkOfList, kOwn, kSymlinkToList };
  struct Case {
    const char* what;
    Backup backup;
    const char* leftover;     // verblist.vrb.bak.old; nullptr: none; "->": a symbolic link to a file elsewhere
    const char* want_backup;  // nullptr: none
  };
  const Case cases[] = {
      {"killed before the last rename", Backup::kLinkOfList, "older backup", "older backup"},
      {"killed before the leftover went", Backup::kOwn, "older backup", "new backup"},
      {"a leftover and no backup", Backup::kNone, "older backup", "older backup"},
      {"the first pass killed before the last rename", Backup::kLinkOfList, nullptr, nullptr},
      {"a backup of its own and nothing left over", Backup::kOwn, nullptr, "new backup"},
      {"a leftover that is a link is removed, not followed", Backup::kOwn, "->", "new backup"},
      {"a backup that is a link to the list is not followed", Backup::kSymlinkToList, "older backup", "->"},
  };
  const std::string bak = dir_.File("verblist.vrb.bak");
  const std::string old = bak + ".old";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TearDownFolder();
    Store({Entry("essen"), Entry("gehen")}, "isst");
    dir_.Write("elsewhere", "not ours");
    const std::string list = dir_.File(editor::kVerbListFile);
    switch (c.backup) {
      case Backup::kNone: break;
      case Backup::kLinkOfList: std::filesystem::create_hard_link(list, bak); break;
      case Backup::kOwn: dir_.Write("verblist.vrb.bak", "new backup"); break;
      case Backup::kSymlinkToList: std::filesystem::create_symlink(editor::kVerbListFile, bak); break;
    }
    if (c.leftover != nullptr && std::string(c.leftover) == "->") {
      std::filesystem::create_symlink("elsewhere", old);
    } else if (c.leftover != nullptr) {
      dir_.Write("verblist.vrb.bak.old", c.leftover);
    }
    const std::string list_before = dir_.Read(editor::kVerbListFile);
    Keys({CharKey('a'), kEnter, CharKey('y')});  // a flag saved: the list changes in place
    EXPECT_FALSE(Run());
    EXPECT_NE(dir_.Read(editor::kVerbListFile), list_before);
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(old)));
    EXPECT_FALSE(SameFile(list, bak));
    EXPECT_EQ(dir_.Read("elsewhere"), "not ours");
    if (c.want_backup == nullptr) {
      EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(bak)));
    } else if (std::string(c.want_backup) == "->") {
      EXPECT_TRUE(std::filesystem::is_symlink(bak));
    } else {
      EXPECT_FALSE(std::filesystem::is_symlink(bak));
      EXPECT_EQ(dir_.Read("verblist.vrb.bak"), c.want_backup);
    }
  }
}

// The pass itself starts the same way: a pass that then fails leaves the
// older backup under its name, not a second name of the list.  A failing
// look at those names is the error stop, with nothing changed.
TEST_F(ExitPassTest, APassAfterAKilledOnePutsTheOlderBackupBackFirst) {
  const std::string list = dir_.File(editor::kVerbListFile);
  const std::string bak = dir_.File("verblist.vrb.bak");
  for (const bool look_fails : {false, true}) {
    SCOPED_TRACE(look_fails ? "the look fails" : "the write fails");
    TearDownFolder();
    Store(Named({"c", "a"}));
    const std::string before = dir_.Read(editor::kVerbListFile);
    pc_ = std::make_unique<console::Pc>(host_, dir_.path());
    editor::DataFiles files(pc_->files());
    files.OpenVerbList();
    files.OpenNotes();
    // Left so while the list is open, as no run of ours would.
    std::filesystem::create_hard_link(list, bak);
    dir_.Write("verblist.vrb.bak.old", "older backup");
    if (look_fails) {
      pc_->host_files().InjectFault(console::FileOp::kFind, 1, EIO, "verblist.vrb.bak.old");
    } else {
      pc_->host_files().InjectFault(console::FileOp::kWrite, 1, ENOSPC, "verblist.vrb.new");
    }
    editor::ExitPass pass(*pc_, files);
    editor::VerbRecord current;
    try {
      pass.SortAndCompact(current);
      ADD_FAILURE() << "the pass went through";
    } catch (const console::ErrorStop& stop) {
      EXPECT_EQ(stop.message(), look_fails ? "Device I/O error" : "Disk full");
    }
    EXPECT_EQ(pc_->host_files().FaultsFired(), 1);
    EXPECT_EQ(dir_.Read(editor::kVerbListFile), before);
    EXPECT_EQ(SameFile(list, bak), look_fails);
    EXPECT_EQ(dir_.Exists("verblist.vrb.bak.old"), look_fails);
    EXPECT_EQ(dir_.Read("verblist.vrb.bak"), look_fails ? before : "older backup");
  }
}

TEST_F(ExitPassTest, EmptyListDoesNothing) {
  Store({});
  EXPECT_EQ(Pass(), "");
  EXPECT_EQ(dir_.Read(editor::kVerbListFile), "");
}

}  // namespace
}  // namespace editor_test
