#include "support/file_length.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "common/as_nobody.h"
#include "common/temp_folder.h"
#include "console/host_files.h"

namespace {

using testing_support::TempFolder;

// Ten distinct 96-byte entries, as the verb list file holds them.
std::string TenEntries() {
  std::string bytes;
  for (int r = 0; r < 10; ++r) {
    std::string entry = "verb" + std::to_string(r);
    entry.resize(96, static_cast<char>('a' + r));
    bytes += entry;
  }
  return bytes;
}

std::size_t OpenDescriptors() {
  std::size_t count = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) ++count;
  return count;
}

class SetFileLengthTest : public ::testing::Test {
 protected:
  // Sets the length and checks that the call neither throws, nor writes its
  // length argument back, nor leaves a file open.
  void SetLength(const std::string& name, int32_t length) {
    const std::size_t open_before = OpenDescriptors();
    int32_t argument = length;
    EXPECT_NO_THROW(support::SetFileLength(files_, name, argument));
    EXPECT_EQ(argument, length);
    EXPECT_EQ(OpenDescriptors(), open_before) << "a file was left open";
  }

  TempFolder folder_;
  console::HostFiles files_{folder_.path()};
};

TEST_F(SetFileLengthTest, FileIsCutOrExtendedToTheLength) {
  const std::string ten = TenEntries();
  struct Case {
    const char* what;
    std::string before;
    int32_t length;
    std::string after;
  };
  const std::vector<Case> cases = {
      {"present length", ten, 960, ten},
      {"zero empties", ten, 0, ""},
      {"ten entries cut to eight", ten, 8 * 96, ten.substr(0, 8 * 96)},
      {"one byte off the end", ten, 959, ten.substr(0, 959)},
      {"grows with zero bytes", "abc", 10, std::string("abc") + std::string(7, '\0')},
      {"empty file grows", "", 96, std::string(96, '\0')},
      {"empty stays empty", "", 0, ""},
  };
  for (const Case& c : cases) {
    folder_.Write("verblist.vrb", c.before);
    SetLength("verblist.vrb", c.length);
    EXPECT_EQ(folder_.Read("verblist.vrb"), c.after) << c.what;
  }
}

TEST_F(SetFileLengthTest, FileInAFolderIsFound) {
  ::mkdir(folder_.File("sub").c_str(), 0755);
  folder_.Write("sub/data.vrb", "0123456789");
  SetLength("sub/data.vrb", 4);
  EXPECT_EQ(folder_.Read("sub/data.vrb"), "0123");
}

TEST_F(SetFileLengthTest, MissingFileIsNotCreated) {
  SetLength("verblist.vrb", 768);
  SetLength("sub/verblist.vrb", 0);
  EXPECT_FALSE(folder_.Exists("verblist.vrb"));
  EXPECT_FALSE(folder_.Exists("sub"));
}

TEST_F(SetFileLengthTest, RejectedNamesAndNegativeLengthsChangeNothing) {
  const std::string name64 = std::string(60, 'n') + ".vrb";
  const std::string name65 = std::string(61, 'n') + ".vrb";
  folder_.Write(name64, "sixty-four");
  folder_.Write(name65, "sixty-five");
  folder_.Write("verblist.vrb", "verbs");

  SetLength(name65, 0);
  EXPECT_EQ(folder_.Read(name65), "sixty-five");
  SetLength("", 0);
  SetLength(std::string("verblist.vrb\0x", 14), 0);
  EXPECT_EQ(folder_.Read("verblist.vrb"), "verbs");
  for (int32_t length : {-1, -96, INT32_MIN}) {
    SetLength("verblist.vrb", length);
    EXPECT_EQ(folder_.Read("verblist.vrb"), "verbs") << length;
  }
  // The longest name that is taken.
  SetLength(name64, 3);
  EXPECT_EQ(folder_.Read(name64), "six");
}

TEST_F(SetFileLengthTest, FileThatCannotBeOpenedForWritingKeepsItsLength) {
  folder_.Write("verblist.vrb", TenEntries());
  int fired = 0;
  for (int error : {EACCES, EROFS, EPERM, EBUSY}) {
    files_.InjectFault(console::FileOp::kOpen, 1, error);
    SetLength("verblist.vrb", 0);
    EXPECT_EQ(files_.FaultsFired(), ++fired) << "open not reached";
    EXPECT_EQ(folder_.Read("verblist.vrb"), TenEntries()) << "errno " << error;
  }
  EXPECT_EQ(files_.Calls(console::FileOp::kTruncate), 0);
}

// No write bit in the mode is a read-only file for whoever runs the program,
// root included; one write bit anywhere lets the length change.
TEST_F(SetFileLengthTest, ReadOnlyFileKeepsItsLength) {
  struct Case {
    mode_t mode;
    bool cut;
  };
  for (const Case c : {Case{0444, false}, Case{0400, false}, Case{0555, false}, Case{0644, true},
                       Case{0600, true}, Case{0002, true}}) {
    // Without privileges the owner's bits are the ones that count.
    if (::geteuid() != 0 && c.mode == 0002) continue;
    folder_.Write("verblist.vrb", TenEntries());
    ASSERT_EQ(::chmod(folder_.File("verblist.vrb").c_str(), c.mode), 0);
    SetLength("verblist.vrb", 0);
    EXPECT_EQ(std::filesystem::file_size(folder_.File("verblist.vrb")), c.cut ? 0u : 960u) << std::oct << c.mode;
    ::chmod(folder_.File("verblist.vrb").c_str(), 0644);
  }
}

// Without privileges the system refuses the open of a file that the mode
// gives to someone else, and the length stays as well.
TEST_F(SetFileLengthTest, FileThatOthersMayWriteButWeMayNotKeepsItsLength) {
  ASSERT_EQ(::chmod(folder_.path().c_str(), 0755), 0);
  folder_.Write("verblist.vrb", TenEntries());
  // Write bits, but none for the child: as root the child is nobody, one of
  // the others; else it is the owner.
  const mode_t mode = ::geteuid() == 0 ? 0664 : 0066;
  ASSERT_EQ(::chmod(folder_.File("verblist.vrb").c_str(), mode), 0);
  const int outcome = testing_support::RunAsNobody([&] {
    int32_t length = 0;
    support::SetFileLength(files_, "verblist.vrb", length);
    return 0;
  });
  EXPECT_EQ(outcome, 0) << "126: no privileges could be dropped";
  ::chmod(folder_.File("verblist.vrb").c_str(), 0644);
  EXPECT_EQ(folder_.Read("verblist.vrb"), TenEntries());
}

TEST_F(SetFileLengthTest, DirectoryIsLeftAlone) {
  ::mkdir(folder_.File("sub").c_str(), 0755);
  SetLength("sub", 0);
  EXPECT_TRUE(std::filesystem::is_directory(folder_.File("sub")));
}

// Failures after the open, device errors among them, still close the file.
TEST_F(SetFileLengthTest, FailureWhileSettingTheEndClosesTheFile) {
  for (int error : {EIO, ENODEV, ENOMEDIUM, EFBIG, ENOSPC, EINVAL}) {
    folder_.Write("verblist.vrb", TenEntries());
    const int truncates_before = files_.Calls(console::FileOp::kTruncate);
    files_.InjectFault(console::FileOp::kTruncate, 1, error);
    SetLength("verblist.vrb", 768);
    EXPECT_EQ(files_.Calls(console::FileOp::kTruncate), truncates_before + 1) << "errno " << error;
    EXPECT_EQ(folder_.Read("verblist.vrb"), TenEntries()) << "errno " << error;
  }
}

TEST_F(SetFileLengthTest, DeviceErrorOnOpenAbandonsTheRoutine) {
  folder_.Write("verblist.vrb", TenEntries());
  for (int error : {EIO, ENXIO, ENODEV, ENOMEDIUM, EMEDIUMTYPE}) {
    files_.InjectFault(console::FileOp::kOpen, 1, error);
    SetLength("verblist.vrb", 0);
    EXPECT_EQ(files_.Calls(console::FileOp::kTruncate), 0) << "errno " << error;
    EXPECT_EQ(folder_.Read("verblist.vrb"), TenEntries());
  }
  // A real one: the host refuses to open a socket with ENXIO.
  const std::string socket_path = folder_.File("socket");
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  ASSERT_LT(socket_path.size(), sizeof(address.sun_path));
  std::memcpy(address.sun_path, socket_path.c_str(), socket_path.size() + 1);
  const int listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(listener, 0);
  ASSERT_EQ(::bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof(address)), 0);
  SetLength("socket", 0);
  EXPECT_EQ(files_.Calls(console::FileOp::kTruncate), 0);
  ::close(listener);
}

}  // namespace
