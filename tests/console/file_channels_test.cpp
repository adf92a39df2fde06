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
  for (const Case c : {Case{ENOSPC, "Disk full"}, Case{EIO, "Device I/O error"}, Case{EACCES, "Permission denied"},
                       Case{EROFS, "Permission denied"}, Case{kShortWrite, "Disk full"},
                       Case{ENXIO, "Disk not ready"}, Case{EINVAL, "Path/File access error"}}) {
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

TEST_F(FileChannelsTest, ReadOnlyFileOpensForReadingAndRefusesWrites) {
  if (::geteuid() == 0) GTEST_SKIP() << "permission bits do not bind root";
  dir_.Write("ro.dat", std::string(96, 'a'));
  ::chmod(dir_.File("ro.dat").c_str(), 0444);
  files_.OpenRecordFile("ro.dat", 1, 96);
  std::array<uint8_t, 96> record{};
  files_.ReadRecord(1, 1, record);
  EXPECT_EQ(record[0], 'a');
  EXPECT_EQ(MessageOf([&] { files_.WriteRecord(1, 1, record); }), "Permission denied");
}

TEST_F(FileChannelsTest, ReadOnlyOpenFallbackWithInjectedRefusal) {
  // As root the permission bits are not enforced, so refuse the first two
  // open modes through the seam: the read-only open stands.
  dir_.Write("ro.dat", std::string(96, 'a'));
  host_.InjectFault(FileOp::kOpen, 1, EACCES);
  host_.InjectFault(FileOp::kOpen, 2, EACCES);
  files_.OpenRecordFile("ro.dat", 1, 96);
  std::array<uint8_t, 96> record{};
  files_.ReadRecord(1, 1, record);
  EXPECT_EQ(record[0], 'a');
  EXPECT_EQ(MessageOf([&] { files_.WriteRecord(1, 1, record); }), "Permission denied");
  EXPECT_EQ(dir_.Read("ro.dat"), std::string(96, 'a'));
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

}  // namespace
}  // namespace console
