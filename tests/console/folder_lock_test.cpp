#include "console/folder_lock.h"

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <filesystem>
#include <memory>
#include <string>

#include "common/temp_folder.h"
#include "console/host_files.h"

namespace console {
namespace {

using testing_support::TempFolder;

TEST(FolderLockTest, OneHolderAtATimeAndFreedWithItsHolder) {
  TempFolder dir;
  auto first = std::make_unique<HostFiles>(dir.path());
  HostFiles second(dir.path());
  EXPECT_EQ(LockFolder(*first), FolderLockResult::kHeld);
  EXPECT_EQ(LockFolder(second), FolderLockResult::kBusy);
  first.reset();
  EXPECT_EQ(LockFolder(second), FolderLockResult::kHeld);
}

// The lock is the folder's: replacing the data files by rename (as an
// import or the exit pass does) leaves it where it was.
TEST(FolderLockTest, SurvivesRenamesOfTheFilesInTheFolder) {
  TempFolder dir;
  dir.Write("verblist.vrb", "old");
  HostFiles first(dir.path());
  ASSERT_EQ(LockFolder(first), FolderLockResult::kHeld);
  dir.Write("verblist.vrb.new", "new");
  ASSERT_EQ(first.Rename("verblist.vrb.new", "verblist.vrb"), 0);
  HostFiles second(dir.path());
  EXPECT_EQ(LockFolder(second), FolderLockResult::kBusy);
}

// A folder of links to the data files: the folders where the files really
// are are locked too, so a writer there is kept out, and a second folder of
// links to the same files is refused with the busy folder named.
TEST(FolderLockTest, DataFoldersAreWhereTheLinksEnd) {
  TempFolder links, real, other, second_links;
  real.Write("verblist.vrb", "list");
  other.Write("Verbnote.vrb", "notes");
  std::filesystem::create_symlink(real.File("verblist.vrb"), links.File("verblist.vrb"));
  // A chain of two links, the last one relative.
  std::filesystem::create_symlink("Verbnote.vrb", other.File("notes-link"));
  std::filesystem::create_symlink(other.File("notes-link"), links.File("Verbnote.vrb"));
  std::filesystem::create_symlink(real.File("verblist.vrb"), second_links.File("verblist.vrb"));
  std::filesystem::create_symlink(links.File("Verbnote.vrb"), second_links.File("Verbnote.vrb"));
  const std::vector<std::string> names = {"verblist.vrb", "Verbnote.vrb"};

  HostFiles editor(links.path());
  EXPECT_EQ(LockDataFolders(editor, names).result, FolderLockResult::kHeld);
  for (const TempFolder* held : {&links, &real, &other}) {
    HostFiles writer(held->path());
    EXPECT_EQ(LockFolder(writer), FolderLockResult::kBusy) << held->path();
  }
  HostFiles second(second_links.path());
  const DataFoldersLock refused = LockDataFolders(second, names);
  EXPECT_EQ(refused.result, FolderLockResult::kBusy);
  EXPECT_EQ(refused.busy_folder, real.path());
  if (::access("/proc/locks", R_OK) == 0) {
    EXPECT_EQ(refused.holder, ::getpid());
  }
}

// Files in the folder itself, or links between its own names, take its lock
// once: our own lock never refuses us.
TEST(FolderLockTest, OneFolderUnderSeveralNamesIsLockedOnce) {
  TempFolder dir;
  dir.Write("list", "list");
  std::filesystem::create_symlink("list", dir.File("verblist.vrb"));
  std::filesystem::create_symlink(dir.path() + "/./Verbnote-real.vrb", dir.File("Verbnote.vrb"));  // dangling
  HostFiles files(dir.path());
  EXPECT_EQ(LockDataFolders(files, {"verblist.vrb", "Verbnote.vrb"}).result, FolderLockResult::kHeld);
  EXPECT_EQ(LockFolder(files), FolderLockResult::kHeld);
  HostFiles writer(dir.path());
  EXPECT_EQ(LockFolder(writer), FolderLockResult::kBusy);
}

TEST(FolderLockTest, HolderIsThisProcessWhileWeHoldIt) {
  TempFolder dir;
  HostFiles files(dir.path());
  EXPECT_EQ(FolderLockHolder(files), 0);
  ASSERT_EQ(LockFolder(files), FolderLockResult::kHeld);
  if (::access("/proc/locks", R_OK) != 0) GTEST_SKIP() << "/proc/locks cannot be read here";
  EXPECT_EQ(FolderLockHolder(files), ::getpid());
}

TEST(FolderLockTest, HolderFromTheLockTable) {
  const dev_t device = makedev(0xfd, 0x01);
  struct Case {
    const char* table;
    pid_t holder;
  };
  const Case cases[] = {
      {"1: FLOCK  ADVISORY  WRITE 4242 fd:01:1234 0 EOF\n", 4242},
      {"1: POSIX  ADVISORY  WRITE 17 fd:01:99 0 EOF\n2: FLOCK  ADVISORY  WRITE 4242 fd:01:1234 0 EOF\n", 4242},
      {"1: FLOCK  ADVISORY  WRITE 4242 fd:01:1235 0 EOF\n", 0},   // another inode
      {"1: FLOCK  ADVISORY  WRITE 4242 fd:02:1234 0 EOF\n", 0},   // another device
      {"1: FLOCK  ADVISORY  READ 4242 fd:01:1234 0 EOF\n", 0},    // a shared lock is not ours
      {"1: POSIX  ADVISORY  WRITE 4242 fd:01:1234 0 EOF\n", 0},   // not a folder lock
      {"1: FLOCK  ADVISORY  WRITE -1 fd:01:1234 0 EOF\n", 0},     // no process to name
      {"1: -> FLOCK  ADVISORY  WRITE 77 fd:01:1234 0 EOF\n", 0},  // a waiter holds nothing
      {"garbage\n\n1: FLOCK\n", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(FolderLockHolderIn(c.table, device, 1234), c.holder) << c.table;
}

}  // namespace
}  // namespace console
