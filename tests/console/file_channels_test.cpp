#include "console/file_channels.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <functional>
#include <gtest/gtest.h>

#include "common/temp_folder.h"
#include "console/error_stop.h"
#include "console/host_files.h"

namespace console {
namespace {

using testing_support::TempFolder;

std::string MessageOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const ErrorStop& stop) {
    return stop.message();
  }
  return "(no error stop)";
}

class FileChannelsTest : public ::testing::Test {
 protected:
  TempFolder dir_;
  HostFiles host_{dir_.path()};
  FileChannels files_{host_};
};

TEST_F(FileChannelsTest, ReadsPastTheEndGiveZeroBytes) {
  dir_.Write("r.dat", std::string(3 * 96, 'a'));
  files_.OpenRecordFile("r.dat", 1, 96);
  std::array<uint8_t, 96> record{};
  record.fill(0xEE);
  files_.ReadRecord(1, 5, record);
  EXPECT_EQ(record, (std::array<uint8_t, 96>{}));

  dir_.Write("b.dat", "0123456789AB");
  files_.OpenByteFile("b.dat", 2);
  std::string text(10, 'x');
  files_.ReadBytes(2, 8, text);
  EXPECT_EQ(text, std::string("789AB\0\0\0\0\0", 10));
}

TEST_F(FileChannelsTest, PositionsBelowOneAreBadRecordNumbers) {
  dir_.Write("r.dat", "");
  files_.OpenRecordFile("r.dat", 1, 96);
  std::array<uint8_t, 96> record{};
  std::string text = "x";
  EXPECT_EQ(MessageOf([&] { files_.ReadRecord(1, 0, record); }), "Bad record number");
  EXPECT_EQ(MessageOf([&] { files_.WriteRecord(1, -3, record); }), "Bad record number");
  EXPECT_EQ(MessageOf([&] { files_.ReadBytes(1, 0, text); }), "Bad record number");
  // A record whose first byte lies beyond 32 bits of position.
  EXPECT_EQ(MessageOf([&] { files_.ReadRecord(1, 30000000, record); }), "Bad record number");
}

TEST_F(FileChannelsTest, WritesPastTheEndExtendTheFile) {
  dir_.Write("r.dat", std::string(96, 'a'));
  files_.OpenRecordFile("r.dat", 1, 96);
  std::array<uint8_t, 96> record{};
  record.fill('b');
  files_.WriteRecord(1, 3, record);
  EXPECT_EQ(files_.FileLength(1), 3 * 96);
  EXPECT_EQ(dir_.Read("r.dat"), std::string(96, 'a') + std::string(96, '\0') + std::string(96, 'b'));
  files_.WriteBytes(1, 1, "");  // an empty text leaves the file as it is
  EXPECT_EQ(files_.FileLength(1), 3 * 96);
}

TEST_F(FileChannelsTest, OpeningCreatesAMissingFileAndRefusesZeroLength) {
  files_.OpenByteFile("new.dat", 2);
  EXPECT_TRUE(dir_.Exists("new.dat"));
  EXPECT_EQ(files_.FileLength(2), 0);
  EXPECT_EQ(MessageOf([&] { files_.OpenRecordFile("x.dat", 3, 0); }), "Illegal function call");
}

TEST_F(FileChannelsTest, HostFailuresMapToTheirMessages) {
  EXPECT_EQ(MessageOf([&] { files_.OpenRecordFile("no/such/folder/f.dat", 1, 96); }), "Path not found");

  dir_.Write("r.dat", "");
  files_.OpenRecordFile("r.dat", 1, 96);
  std::array<uint8_t, 96> record{};
  struct Case {
    int error;
    const char* message;
  };
  // "Permission denied" is kept for a file that another program holds and
  // for a write-protected disk; ordinary permissions are an access error.
  for (const Case c : {Case{ENOSPC, "Disk full"}, Case{EIO, "Device I/O error"},
                       Case{EACCES, "Path/File access error"}, Case{EPERM, "Path/File access error"},
                       Case{EBADF, "Path/File access error"}, Case{EROFS, "Permission denied"},
                       Case{ETXTBSY, "Permission denied"}, Case{EWOULDBLOCK, "Permission denied"},
                       Case{kShortWrite, "Disk full"}, Case{ENXIO, "Disk not ready"},
                       Case{EINVAL, "Path/File access error"}}) {
    host_.InjectFault(FileOp::kWrite, 1, c.error);
    EXPECT_EQ(MessageOf([&] { files_.WriteRecord(1, 1, record); }), c.message) << c.error;
  }
  host_.InjectFault(FileOp::kOpen, 1, EMFILE);
  EXPECT_EQ(MessageOf([&] { files_.OpenByteFile("n.dat", 2); }), "Too many files");
  host_.InjectFault(FileOp::kRead, 1, EIO);
  EXPECT_EQ(MessageOf([&] { files_.ReadRecord(1, 1, record); }), "Device I/O error");
}

TEST_F(FileChannelsTest, FullDiskIsDiskFull) {
  HostFiles root{"/dev"};
  FileChannels devices{root};
  devices.OpenByteFile("full", 1);
  EXPECT_EQ(MessageOf([&] { devices.WriteBytes(1, 1, "abc"); }), "Disk full");
}

// A file that no one may write opens for reading only, whoever runs the
// program: root too is refused by the mode bits, as by a read-only attribute.
TEST_F(FileChannelsTest, ReadOnlyFileOpensForReadingAndRefusesWrites) {
  for (const mode_t mode : {0444u, 0400u, 0u}) {
    dir_.Write("ro.dat", std::string(96, 'a'));
    ASSERT_EQ(::chmod(dir_.File("ro.dat").c_str(), mode), 0);
    if (mode == 0 && ::geteuid() != 0) continue;  // unreadable as well: only root reads it
    files_.OpenRecordFile("ro.dat", 1, 96);
    std::array<uint8_t, 96> record{};
    files_.ReadRecord(1, 1, record);
    EXPECT_EQ(record[0], 'a') << std::oct << mode;
    EXPECT_EQ(MessageOf([&] { files_.WriteRecord(1, 1, record); }), "Path/File access error") << std::oct << mode;
    files_.CloseAllFiles();
    EXPECT_EQ(dir_.Read("ro.dat"), std::string(96, 'a'));
    ::chmod(dir_.File("ro.dat").c_str(), 0644);
  }
  // One write bit anywhere is enough.
  for (const mode_t mode : {0644u, 0200u, 0020u, 0002u}) {
    dir_.Write("rw.dat", std::string(96, 'a'));
    ASSERT_EQ(::chmod(dir_.File("rw.dat").c_str(), mode), 0);
    if (::geteuid() != 0 && (mode & 0200) == 0) continue;  // not ours to write unless root
    files_.OpenRecordFile("rw.dat", 1, 96);
    std::array<uint8_t, 96> record{};
    record.fill('b');
    EXPECT_EQ(MessageOf([&] { files_.WriteRecord(1, 1, record); }), "(no error stop)") << std::oct << mode;
    files_.CloseAllFiles();
  }
}

TEST_F(FileChannelsTest, ReadOnlyOpenFallbackWithInjectedRefusal) {
  // The first two open modes refused through the seam: the read-only open
  // stands, and a write is refused for the reason the first open was.
  struct Case {
    int error;
    const char* message;
  };
  for (const Case c : {Case{EACCES, "Path/File access error"}, Case{EPERM, "Path/File access error"},
                       Case{EROFS, "Permission denied"}}) {
    dir_.Write("ro.dat", std::string(96, 'a'));
    host_.InjectFault(FileOp::kOpen, 1, c.error);
    host_.InjectFault(FileOp::kOpen, 2, c.error);
    files_.OpenRecordFile("ro.dat", 1, 96);
    std::array<uint8_t, 96> record{};
    files_.ReadRecord(1, 1, record);
    EXPECT_EQ(record[0], 'a');
    EXPECT_EQ(MessageOf([&] { files_.WriteRecord(1, 1, record); }), c.message) << c.error;
    EXPECT_EQ(dir_.Read("ro.dat"), std::string(96, 'a'));
    files_.CloseAllFiles();
  }
  // Write only: a read is refused the same way.
  dir_.Write("wo.dat", std::string(96, 'a'));
  host_.InjectFault(FileOp::kOpen, 1, EROFS);
  files_.OpenRecordFile("wo.dat", 1, 96);
  std::array<uint8_t, 96> record{};
  EXPECT_EQ(MessageOf([&] { files_.ReadRecord(1, 1, record); }), "Permission denied");
}

TEST(ErrorStopTest, ReportLineHasModuleAndLocation) {
  const ErrorStop stop("Bad record number", {0x1C40, 0x0011});
  EXPECT_EQ(stop.ReportLine(), "Bad record number in module TORMALIX at address 1C40:0011");
}

}  // namespace
}  // namespace console

namespace console {
namespace {

TEST_F(FileChannelsTest, ShortWriteIsTakenBack) {
  dir_.Write("r.dat", std::string(96, 'a'));
  files_.OpenRecordFile("r.dat", 1, 96);
  std::array<uint8_t, 96> record{};
  record.fill('b');
  for (const int32_t number : {1, 2}) {  // over an old record, and past the end
    host_.InjectFault(FileOp::kWrite, 1, kShortWrite);
    EXPECT_EQ(MessageOf([&] { files_.WriteRecord(1, number, record); }), "Disk full");
    EXPECT_EQ(dir_.Read("r.dat"), std::string(96, 'a')) << number;
  }
}

// Only a write over bytes the file holds reads them first (to take a short
// write back); an append has nothing to keep and reads nothing.
TEST_F(FileChannelsTest, OnlyWritesOverHeldBytesReadThemFirst) {
  dir_.Write("r.dat", std::string(96 + 10, 'a'));
  files_.OpenRecordFile("r.dat", 1, 96);
  std::array<uint8_t, 96> record{};
  record.fill('b');
  for (const auto& [number, reads] : {std::pair{1, 1}, std::pair{2, 1}, std::pair{3, 0}, std::pair{5, 0}}) {
    const int before = host_.Calls(FileOp::kRead);
    files_.WriteRecord(1, number, record);
    EXPECT_EQ(host_.Calls(FileOp::kRead) - before, reads) << number;
  }
  EXPECT_EQ(dir_.Read("r.dat").size(), 5u * 96);
}

}  // namespace
}  // namespace console
