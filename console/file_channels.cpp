#include "console/file_channels.h"

#include <fcntl.h>

#include <cerrno>
#include <algorithm>
#include <cstring>
#include <limits>
#include <vector>

#include "console/error_stop.h"
#include "console/folder_lock.h"
#include "console/host_files.h"

namespace console {
namespace {
constexpr uint16_t kSite = 0x1C40;  // location codes of the file channels
}  // namespace

FileChannels::~FileChannels() { CloseAllFiles(); }

void FileChannels::OpenRecordFile(const std::string& name, int channel, int32_t record_length) {
  if (record_length <= 0) throw ErrorStop(messages::kIllegalFunctionCall, {kSite, 0x0001});
  if (IsOpen(channel)) throw ErrorStop("File already open", {kSite, 0x0002});
  if (!files_.ParentExists(name)) throw ErrorStop(messages::kPathNotFound, {kSite, 0x0003});
  // Read and write, else write only, else read only: the first that works stands.
  int fd = OpenForWriting(name, O_RDWR);
  const int refusal = fd < 0 ? -fd : 0;
  if (refusal == EACCES || refusal == EPERM || refusal == EROFS) {
    const int write_only = OpenForWriting(name, O_WRONLY);
    if (write_only >= 0) {
      fd = write_only;
    } else {
      const int read_only = files_.Open(name, O_RDONLY);
      if (read_only >= 0) fd = read_only;
    }
  }
  if (fd < 0) StopForError(-fd, true, {kSite, 0x0004});
  open_[channel] = Channel{fd, record_length, name, refusal};
}

int FileChannels::OpenForWriting(const std::string& name, int flags) {
  const int fd = files_.Open(name, flags);
  // A missing file is made, and is ours to write.
  if (fd == -ENOENT) return files_.Open(name, flags | O_CREAT);
  if (fd < 0) return fd;
  // A file that no one may write is read-only whoever runs us (root opens it
  // all the same): its mode bits refuse the open, as the PC's read-only
  // attribute does.
  const int mode = files_.Mode(fd);
  if (mode >= 0 && (mode & 0222) == 0) {
    files_.Close(fd);
    return -EACCES;
  }
  return fd;
}

void FileChannels::OpenByteFile(const std::string& name, int channel) { OpenRecordFile(name, channel, 1); }

FileChannels::Channel& FileChannels::Get(int channel, uint16_t site) {
  const auto it = open_.find(channel);
  if (it == open_.end()) throw ErrorStop(messages::kBadFileNumber, {kSite, site});
  return it->second;
}

int64_t FileChannels::StartOf(const Channel& c, int32_t number, uint16_t site) const {
  if (number < 1) throw ErrorStop(messages::kBadRecordNumber, {kSite, site});
  const int64_t start = (static_cast<int64_t>(number) - 1) * c.record_length;
  if (start > std::numeric_limits<int32_t>::max()) throw ErrorStop(messages::kBadRecordNumber, {kSite, site});
  return start;
}

int FileChannels::TransferError(const Channel& c, int error) {
  // A transfer that the open mode does not allow was refused for the reason
  // the open that would have allowed it was.
  return error == EBADF && c.refusal != 0 ? c.refusal : error;
}

void FileChannels::Read(Channel& c, int64_t start, uint8_t* out, std::size_t count, uint16_t site) {
  const ssize_t n = files_.ReadAt(c.fd, out, count, start);
  if (n < 0) StopForError(TransferError(c, static_cast<int>(-n)), false, {kSite, site});
  // Past the end of the file the bytes read as zero.
  std::memset(out + n, 0, count - static_cast<std::size_t>(n));
}

void FileChannels::Write(Channel& c, int64_t start, const uint8_t* in, std::size_t count, uint16_t site) {
  if (count == 0) return;
  // What the range holds now, so that a write that stores only part of its
  // bytes can be taken back: a record is never left half old, half new.
  const int64_t old_size = files_.Size(c.fd);
  std::vector<uint8_t> old_bytes(count);
  // Past the end there is nothing to keep (an append): no read for it.
  const ssize_t old_n = old_size < 0       ? -1
                        : start >= old_size ? 0
                                            : files_.ReadAt(c.fd, old_bytes.data(), count, start);

  const ssize_t n = files_.WriteAt(c.fd, in, count, start);
  if (n < 0) StopForError(TransferError(c, static_cast<int>(-n)), false, {kSite, site});
  if (static_cast<std::size_t>(n) < count) {
    if (old_n >= 0) {
      if (n > 0) files_.WriteAt(c.fd, old_bytes.data(), static_cast<std::size_t>(std::min<ssize_t>(n, old_n)), start);
      if (start + n > old_size) files_.Truncate(c.fd, old_size);
    }
    throw ErrorStop(messages::kDiskFull, {kSite, site});
  }
}

void FileChannels::ReadRecord(int channel, int32_t record, std::span<uint8_t> buffer) {
  Channel& c = Get(channel, 0x0010);
  Read(c, StartOf(c, record, 0x0011), buffer.data(), buffer.size(), 0x0012);
}

void FileChannels::WriteRecord(int channel, int32_t record, std::span<const uint8_t> buffer) {
  Channel& c = Get(channel, 0x0020);
  Write(c, StartOf(c, record, 0x0021), buffer.data(), buffer.size(), 0x0022);
}

void FileChannels::ReadBytes(int channel, int32_t position, std::string& text) {
  Channel& c = Get(channel, 0x0030);
  const int64_t start = StartOf(c, position, 0x0031);
  if (text.empty()) return;
  std::vector<uint8_t> bytes(text.size());
  Read(c, start, bytes.data(), bytes.size(), 0x0032);
  text.assign(bytes.begin(), bytes.end());
}

void FileChannels::WriteBytes(int channel, int32_t position, const std::string& text) {
  Channel& c = Get(channel, 0x0040);
  const int64_t start = StartOf(c, position, 0x0041);
  Write(c, start, reinterpret_cast<const uint8_t*>(text.data()), text.size(), 0x0042);
}

int32_t FileChannels::FileLength(int channel) {
  const int64_t size = FileSize(channel);
  return size > std::numeric_limits<int32_t>::max() ? std::numeric_limits<int32_t>::max()
                                                    : static_cast<int32_t>(size);
}

int64_t FileChannels::FileSize(int channel) {
  Channel& c = Get(channel, 0x0050);
  const int64_t size = files_.Size(c.fd);
  if (size < 0) StopForError(static_cast<int>(-size), false, {kSite, 0x0051});
  return size;
}

void FileChannels::Sync(int channel) {
  Channel& c = Get(channel, 0x0070);
  if (const int rc = files_.Sync(c.fd); rc < 0) StopForError(-rc, false, {kSite, 0x0071});
}

void FileChannels::SetLength(int channel, int64_t length) {
  Channel& c = Get(channel, 0x0080);
  if (const int rc = files_.Truncate(c.fd, length); rc < 0) StopForError(TransferError(c, -rc), false, {kSite, 0x0081});
}

void FileChannels::LockDataFolders(const std::vector<std::string>& names) {
  const DataFoldersLock lock = console::LockDataFolders(files_, names);
  if (lock.result == FolderLockResult::kBusy) {
    busy_ = lock;
    throw ErrorStop(messages::kPermissionDenied, kFolderBusyStop);
  }
  // Folders that cannot lock at all (some network file systems) still work.
}

int FileChannels::Descriptor(int channel) const {
  const auto it = open_.find(channel);
  return it == open_.end() ? -1 : it->second.fd;
}

const std::string& FileChannels::Name(int channel) const {
  static const std::string kNone;
  const auto it = open_.find(channel);
  return it == open_.end() ? kNone : it->second.name;
}

void FileChannels::CloseAllFiles() {
  for (auto& [number, c] : open_) files_.Close(c.fd);
  open_.clear();
}

}  // namespace console
