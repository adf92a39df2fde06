// Replacing a file through a temporary beside it, with a complete backup of
// the old contents, through symbolic links, and in an order that a power
// cut cannot turn into a list without its backup.
#include "console/file_replace.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "common/temp_folder.h"
#include "console/host_files.h"

namespace console {
namespace {

using testing_support::TempFolder;

const std::vector<uint8_t> kNew = {'n', 'e', 'w', '!'};
constexpr Location kWhere{0x2E60, 0x0003};

class FileReplaceTest : public ::testing::Test {
 protected:
  // "" when the replacement went through, else the error stop's message.
  std::string Replace(HostFiles& files, const std::string& name = "list", const std::string& backup = "list.bak") {
    try {
      ReplaceFile(files, name, kNew, backup, kWhere);
    } catch (const ErrorStop& stop) {
      return stop.message();
    }
    return "";
  }
  std::string Text(const std::vector<uint8_t>& bytes) const { return std::string(bytes.begin(), bytes.end()); }
  // Names in the folder other than the ones given.
  std::vector<std::string> Others(std::vector<std::string> known) const {
    std::vector<std::string> out;
    for (const auto& entry : std::filesystem::directory_iterator(dir_.path())) {
      const std::string name = entry.path().filename().string();
      if (std::find(known.begin(), known.end(), name) == known.end()) out.push_back(name);
    }
    return out;
  }
  static nlink_t Links(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? st.st_nlink : 0;
  }
  static mode_t Mode(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0;
  }

  TempFolder dir_;
  HostFiles files_{dir_.path()};
};

TEST_F(FileReplaceTest, TheOldContentsBecomeTheBackupAndAnOlderBackupGoes) {
  dir_.Write("list", "old");
  dir_.Write("list.bak", "older");
  dir_.Write("list.new", "stale");      // an interrupted run's leftovers
  dir_.Write("list.bak.new", "stale");
  EXPECT_EQ(Replace(files_), "");
  EXPECT_EQ(dir_.Read("list"), Text(kNew));
  EXPECT_EQ(dir_.Read("list.bak"), "old");
  EXPECT_EQ(Links(dir_.File("list.bak")), 1u);  // the old file's own inode, by a link
  EXPECT_EQ(Others({"list", "list.bak"}), std::vector<std::string>{});
}

// A leftover temporary that is a symbolic link (planted, or from anywhere)
// is never written through, whether it points at a file elsewhere or at
// nothing: the link itself is removed, and where even that fails the
// replacement stops before writing a byte.
TEST_F(FileReplaceTest, ALeftoverTemporaryThatIsALinkIsNeverFollowed) {
  struct Case {
    const char* leftover;
    bool dangling;
    bool unlink_fails;
  };
  const Case cases[] = {
      {"list.new", false, false},     {"list.new", true, false},     {"list.new", false, true},
      {"list.new", true, true},       {"list.bak.new", false, false}, {"list.bak.new", true, false},
      {"list.bak.new", false, true},  {"list.bak.new", true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.leftover) + (c.dangling ? " dangling" : " to a file") +
                 (c.unlink_fails ? ", unlink fails" : ""));
    TempFolder dir, elsewhere;
    dir.Write("list", "old");
    elsewhere.Write("victim", "victim");
    const std::string target = elsewhere.File(c.dangling ? "made" : "victim");
    std::filesystem::create_symlink(target, dir.File(c.leftover));
    HostFiles files(dir.path());
    if (c.unlink_fails) files.InjectFault(FileOp::kUnlink, 1, EIO, c.leftover);
    const std::string message = Replace(files);
    EXPECT_EQ(elsewhere.Read("victim"), "victim");
    EXPECT_FALSE(elsewhere.Exists("made"));
    if (c.unlink_fails) {
      EXPECT_NE(message, "");
      EXPECT_EQ(dir.Read("list"), "old");
    } else {
      EXPECT_EQ(message, "");
      EXPECT_EQ(dir.Read("list"), Text(kNew));
      EXPECT_EQ(dir.Read("list.bak"), "old");
      EXPECT_FALSE(std::filesystem::is_symlink(dir.File(c.leftover)));
    }
  }
}

// When the new file cannot take the old one's name, the backup made for it
// would be a second name of the live list (which later saves change): the
// previous backup comes back instead, or, where there was none, the new
// one goes.
TEST_F(FileReplaceTest, AFailedLastRenameBringsThePreviousBackupBack) {
  for (const bool had_backup : {true, false}) {
    for (const int error : {EIO, ENOSPC, EROFS}) {
      SCOPED_TRACE(std::to_string(had_backup) + " " + std::to_string(error));
      TempFolder dir;
      dir.Write("list", "old");
      if (had_backup) dir.Write("list.bak", "older");
      HostFiles files(dir.path());
      files.InjectFault(FileOp::kRename, 1, error, "list.new");
      EXPECT_NE(Replace(files), "");
      EXPECT_EQ(files.FaultsFired(), 1);
      EXPECT_EQ(dir.Read("list"), "old");
      EXPECT_EQ(Links(dir.File("list")), 1u);
      EXPECT_EQ(dir.Exists("list.bak"), had_backup);
      EXPECT_EQ(had_backup ? dir.Read("list.bak") : "older", "older");
      std::vector<std::string> left;
      for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
        left.push_back(entry.path().filename().string());
      std::sort(left.begin(), left.end());
      const std::vector<std::string> want =
          had_backup ? std::vector<std::string>{"list", "list.bak"} : std::vector<std::string>{"list"};
      EXPECT_EQ(left, want);
    }
  }
}

// A run killed after linking the backup leaves it as a second name of the
// list; the next replacement must still leave only the two names.
TEST_F(FileReplaceTest, ABackupThatIsAlreadyALinkToTheListLeavesNoTemporary) {
  dir_.Write("list", "old");
  ASSERT_EQ(::link(dir_.File("list").c_str(), dir_.File("list.bak").c_str()), 0);
  EXPECT_EQ(Replace(files_), "");
  EXPECT_EQ(dir_.Read("list"), Text(kNew));
  EXPECT_EQ(dir_.Read("list.bak"), "old");
  EXPECT_EQ(Others({"list", "list.bak"}), std::vector<std::string>{});
}

TEST_F(FileReplaceTest, WhereLinksFailTheBackupIsACopy) {
  // FAT and exFAT, other file systems, network mounts, too many links.
  for (const int error : {EPERM, EXDEV, EOPNOTSUPP, EMLINK, ENOSYS, EEXIST}) {
    SCOPED_TRACE(error);
    dir_.Write("list", "old contents");
    dir_.Write("list.bak", "older");
    ::chmod(dir_.File("list").c_str(), 0640);
    HostFiles files(dir_.path());
    files.InjectFault(FileOp::kLink, 1, error);
    EXPECT_EQ(Replace(files), "");
    EXPECT_EQ(files.FaultsFired(), 1);
    EXPECT_EQ(dir_.Read("list"), Text(kNew));
    EXPECT_EQ(dir_.Read("list.bak"), "old contents");
    EXPECT_EQ(Links(dir_.File("list.bak")), 1u);
    EXPECT_EQ(Mode(dir_.File("list.bak")), 0640u);
    EXPECT_EQ(Mode(dir_.File("list")), 0640u);
    EXPECT_EQ(Others({"list", "list.bak"}), std::vector<std::string>{});
  }
}

TEST_F(FileReplaceTest, WhenNoBackupCanBeMadeTheListStaysAsItWas) {
  struct Case {
    const char* what;
    FileOp op;  // besides the failing link
    int error;
    const char* message;
  };
  const Case cases[] = {
      {"the copy cannot be created", FileOp::kOpen, EACCES, "Path/File access error"},
      {"the copy does not fit", FileOp::kWrite, ENOSPC, "Disk full"},
      {"the copy is stored in part", FileOp::kWrite, kShortWrite, "Disk full"},
      {"the copy cannot be synced", FileOp::kSync, EIO, "Device I/O error"},
      {"the copy cannot be renamed", FileOp::kRename, EACCES, "Path/File access error"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    dir_.Write("list", "old");
    dir_.Write("list.bak", "older");
    HostFiles files(dir_.path());
    files.InjectFault(FileOp::kLink, 1, EPERM);
    files.InjectFault(c.op, 1, c.error, "list.bak.new");
    EXPECT_EQ(Replace(files), c.message);
    EXPECT_EQ(files.FaultsFired(), 2);
    EXPECT_EQ(dir_.Read("list"), "old");
    EXPECT_EQ(dir_.Read("list.bak"), "older");
    EXPECT_EQ(Others({"list", "list.bak"}), std::vector<std::string>{});
  }
}

TEST_F(FileReplaceTest, AFolderWhereTheBackupGoesStopsBeforeTheListIsReplaced) {
  dir_.Write("list", "old");
  std::filesystem::create_directory(dir_.File("list.bak"));
  dir_.Write("list.bak/inside", "kept");
  EXPECT_NE(Replace(files_), "");
  EXPECT_EQ(dir_.Read("list"), "old");
  EXPECT_EQ(dir_.Read("list.bak/inside"), "kept");
  EXPECT_EQ(Others({"list", "list.bak"}), std::vector<std::string>{});
}

TEST_F(FileReplaceTest, ASymbolicLinkKeepsPointingAtTheReplacedFile) {
  struct Case {
    const char* what;
    std::string link;  // what "list" points to
    std::string file;  // the file that holds the contents, relative to the folder
  };
  const Case cases[] = {
      {"relative", "store/real", "store/real"},
      {"absolute", dir_.File("store/real"), "store/real"},
      {"a chain of links", "store/hop", "store/real"},  // store/hop -> real
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::create_directory(dir_.File("store"));
    dir_.Write("store/real", "old");
    std::filesystem::create_symlink("real", dir_.File("store/hop"));
    std::filesystem::create_symlink(c.link, dir_.File("list"));
    EXPECT_EQ(Replace(files_), "");
    EXPECT_TRUE(std::filesystem::is_symlink(dir_.File("list")));
    EXPECT_EQ(std::filesystem::read_symlink(dir_.File("list")).string(), c.link);
    EXPECT_EQ(dir_.Read(c.file), Text(kNew));
    EXPECT_EQ(dir_.Read("list"), Text(kNew));
    // The backup holds the old contents themselves, not a link that now
    // leads to the new ones.
    EXPECT_FALSE(std::filesystem::is_symlink(dir_.File("list.bak")));
    EXPECT_EQ(dir_.Read("list.bak"), "old");
    EXPECT_FALSE(dir_.Exists("store/real.new"));
    EXPECT_EQ(Others({"list", "list.bak", "store"}), std::vector<std::string>{});
    std::filesystem::remove_all(dir_.File("store"));
    std::filesystem::remove(dir_.File("list"));
    std::filesystem::remove(dir_.File("list.bak"));
  }
}

TEST_F(FileReplaceTest, ALinkLoopIsTheErrorStopWithNothingWritten) {
  std::filesystem::create_symlink("list", dir_.File("list"));
  EXPECT_NE(Replace(files_), "");
  EXPECT_EQ(Others({"list"}), std::vector<std::string>{});
}

// The order that keeps the list and its backup on disk whatever moment the
// power goes: the new bytes synced before their rename, the backup complete
// and named before the list is replaced, each folder change synced.
TEST_F(FileReplaceTest, WritesAndSyncsComeInAnOrderThatSurvivesAPowerCut) {
  for (const bool link_fails : {false, true}) {
    SCOPED_TRACE(link_fails ? "copied backup" : "linked backup");
    dir_.Write("list", "old");
    HostFiles files(dir_.path());
    files.KeepCallLog();
    if (link_fails) files.InjectFault(FileOp::kLink, 1, EXDEV);
    ReplaceFile(files, "list", kNew, "list.bak", kWhere);
    const std::vector<FileCall>& log = files.call_log();
    auto at = [&](FileOp op, const std::string& name, const std::string& to = {}) {
      const auto it = std::find(log.begin(), log.end(), FileCall{op, name, to});
      EXPECT_NE(it, log.end()) << static_cast<int>(op) << " " << name;
      return it - log.begin();
    };
    const auto write_new = at(FileOp::kWrite, "list.new");
    const auto sync_new = at(FileOp::kSync, "list.new");
    const auto sync_backup = at(FileOp::kSync, "list.bak.new");
    const auto name_backup = at(FileOp::kRename, "list.bak.new", "list.bak");
    const auto replace = at(FileOp::kRename, "list.new", "list");
    EXPECT_LT(write_new, sync_new);
    EXPECT_LT(sync_new, replace);
    EXPECT_LT(sync_backup, name_backup);
    EXPECT_LT(name_backup, replace);
    // A folder sync between the backup's rename and the list's, and one after.
    const auto folder_sync_between = std::find(log.begin() + name_backup, log.begin() + replace,
                                               FileCall{FileOp::kSyncFolder, ".", ""});
    EXPECT_NE(folder_sync_between, log.begin() + replace);
    EXPECT_EQ(log.back(), (FileCall{FileOp::kSyncFolder, ".", ""}));
    if (link_fails) {
      EXPECT_LT(at(FileOp::kWrite, "list.bak.new"), sync_backup);
    } else {
      EXPECT_LT(at(FileOp::kLink, "list", "list.bak.new"), sync_backup);
    }
    std::filesystem::remove(dir_.File("list.bak"));
  }
}

TEST_F(FileReplaceTest, AFailedFolderSyncIsReported) {
  dir_.Write("list", "old");
  files_.InjectFault(FileOp::kSyncFolder, 2, EIO);  // the one after the list's rename
  EXPECT_EQ(Replace(files_), "Device I/O error");
  EXPECT_EQ(dir_.Read("list.bak"), "old");
}

}  // namespace
}  // namespace console
