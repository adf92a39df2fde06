#pragma once
// Numbered file channels with 1-based record and byte positions.  A read at
// or past the end gives zero bytes; every other failure is the error stop.
#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <vector>

#include "console/error_stop.h"
#include "console/folder_lock.h"

namespace console {

class HostFiles;

class FileChannels {
 public:
  explicit FileChannels(HostFiles& files) : files_(files) {}
  ~FileChannels();
  FileChannels(const FileChannels&) = delete;
  FileChannels& operator=(const FileChannels&) = delete;

  void OpenRecordFile(const std::string& name, int channel, int32_t record_length);
  void OpenByteFile(const std::string& name, int channel);
  // The buffer's size is the transfer size (the record length for records).
  void ReadRecord(int channel, int32_t record, std::span<uint8_t> buffer);
  void WriteRecord(int channel, int32_t record, std::span<const uint8_t> buffer);
  void ReadBytes(int channel, int32_t position, std::string& text);
  void WriteBytes(int channel, int32_t position, const std::string& text);
  // The length as the 32-bit programs see it: at most 2^31 - 1.
  int32_t FileLength(int channel);
  // The true length, however long the file.
  int64_t FileSize(int channel);
  // What was written on the channel is on disk when this returns.
  void Sync(int channel);
  // Cuts the file (or makes it longer with zero bytes) to `length` bytes.
  void SetLength(int channel, int64_t length);
  // Takes the lock of the data folder and of every folder that really holds
  // one of the files `names` for the rest of the run (LockDataFolders);
  // another program holding one is "Permission denied", stopped at
  // kFolderBusyStop, and busy() tells which.
  void LockDataFolders(const std::vector<std::string>& names);
  static constexpr Location kFolderBusyStop{0x1C40, 0x0061};
  const DataFoldersLock& busy() const { return busy_; }
  void CloseAllFiles();

  bool IsOpen(int channel) const { return open_.count(channel) != 0; }
  HostFiles& host_files() { return files_; }
  // Host descriptor and name of an open channel (for locks and the exit pass).
  int Descriptor(int channel) const;
  const std::string& Name(int channel) const;

 private:
  struct Channel {
    int fd;
    int32_t record_length;
    std::string name;
    // Why the read-and-write open was refused (errno), 0 when it was not.
    int refusal;
  };
  // Opens with `flags` (O_RDWR or O_WRONLY), making a missing file; -errno.
  int OpenForWriting(const std::string& name, int flags);
  static int TransferError(const Channel& c, int error);
  Channel& Get(int channel, uint16_t site);
  int64_t StartOf(const Channel& c, int32_t number, uint16_t site) const;
  void Read(Channel& c, int64_t start, uint8_t* out, std::size_t count, uint16_t site);
  void Write(Channel& c, int64_t start, const uint8_t* in, std::size_t count, uint16_t site);

  HostFiles& files_;
  std::map<int, Channel> open_;
  DataFoldersLock busy_;
};

}  // namespace console
