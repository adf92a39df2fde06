#pragma once
// The host's file system as the program uses it: a thin layer over POSIX,
// relative to one folder, with a seam that lets a test make the n-th call of
// one kind fail with a chosen errno and keep a log of the calls in order.
// Every call returns -errno on failure.
#include <sys/stat.h>
#include <sys/types.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace console {

// New kinds go at the end: stored fuzz inputs name a kind by its number.
enum class FileOp {
  kOpen,
  kRead,
  kWrite,
  kSync,
  kRename,
  kTruncate,
  kFind,
  kLink,
  kSyncFolder,
  kUnlink,
  kClose,
  kCount
};

// One call as the log keeps it: the kind, the file's name (as it was opened,
// for calls on a descriptor) and, for a rename or link, the second name.
// What a crash replay needs besides: an open's flags, a write's offset and
// the bytes it stored, a truncation's length.
struct FileCall {
  FileCall(FileOp call_op, std::string call_name, std::string call_to = {})
      : op(call_op), name(std::move(call_name)), to(std::move(call_to)) {}
  FileOp op;
  std::string name;
  std::string to;
  int64_t value = 0;  // open: flags; write: offset; truncate: length
  std::string bytes;  // write: the bytes stored
  // The same call on the same names, whatever it wrote.
  bool operator==(const FileCall& other) const { return op == other.op && name == other.name && to == other.to; }
};

// errno value that makes an injected write store only part of its bytes.
inline constexpr int kShortWrite = -1;

class HostFiles {
 public:
  // Names are resolved relative to `folder`.
  explicit HostFiles(std::string folder = ".");
  ~HostFiles();
  HostFiles(const HostFiles&) = delete;
  HostFiles& operator=(const HostFiles&) = delete;

  const std::string& folder() const { return folder_; }
  std::string PathOf(const std::string& name) const;

  int Open(const std::string& name, int flags, mode_t mode = 0666);
  ssize_t ReadAt(int fd, void* buffer, std::size_t count, int64_t offset);
  // Writes all bytes or fails; a partial store reports kShortWriteError.
  ssize_t WriteAt(int fd, const void* buffer, std::size_t count, int64_t offset);
  int64_t Size(int fd);
  int Sync(int fd);
  int Truncate(int fd, int64_t length);
  int Close(int fd);
  int Rename(const std::string& from, const std::string& to);
  // Makes the folder's entries (renames, new files) durable.
  int SyncFolder();
  // The same for the folder that holds `name` (this folder when the name
  // has no folder part).
  int SyncFolderOf(const std::string& name);
  int Unlink(const std::string& name);
  // A second name for the file `from` (a symbolic link itself, not its
  // target: resolve it first).
  int Link(const std::string& from, const std::string& to);
  // The file that `name` stands for: `name` itself, or where its chain of
  // symbolic links ends (a name relative to this folder, or absolute).
  int ResolveLinks(const std::string& name, std::string& target);
  // Mode bits of an open file, or -errno.
  int Mode(int fd);
  int SetMode(int fd, mode_t mode);
  // Mode bits of a named file, or -errno.
  int ModeOf(const std::string& name);
  // Non-blocking exclusive lock on the folder itself, held until this object
  // is destroyed; -EWOULDBLOCK when another holds it (see folder_lock.h).
  int LockFolder() { return LockFolderOf(""); }
  // The same for the folder that holds `name` (this folder when the name has
  // no folder part).  A folder already locked through this object, under
  // whatever name, counts as held.
  int LockFolderOf(const std::string& name);
  // The folder's own status (device and inode), or -errno.
  int FolderStat(struct stat& st) const;
  // The status of the folder that holds `name`, or -errno.
  int FolderStatOf(const std::string& name, struct stat& st) const;
  // 1 when the folder has an entry `name` (a symbolic link counts, wherever
  // it points), 0 when it has none, -errno when that cannot be told.  Counts
  // as a kFind call.
  int Exists(const std::string& name);
  // The status of the entry `name` itself (a symbolic link is not
  // followed), or -errno.  Counts as a kFind call.
  int StatOf(const std::string& name, struct stat& st);
  // Regular files in the folder whose names match `pattern` (name_pattern.h:
  // `*` and `?` with the PC's meaning; a folder part is taken literally).
  // Wildcards match hidden (dot) files only with `match_hidden`.
  // Returns -errno when the folder cannot be read, else the number found.
  int CountMatches(const std::string& pattern, bool match_hidden = false);
  // For names with a folder part: does that folder exist?
  bool ParentExists(const std::string& name) const;

  // Test seam: the `nth` (1-based) call of `op` from now on fails with `error`
  // (an errno value, or kShortWrite for a write that stores half its bytes).
  // With `name`, only calls on that name count (the first name of a rename
  // or link; the opened name for calls on a descriptor).
  void InjectFault(FileOp op, int nth, int error, std::string name = {});
  void ClearFaults();
  // Calls of each kind made so far, and faults fired.
  int Calls(FileOp op) const { return calls_[static_cast<std::size_t>(op)]; }
  int FaultsFired() const { return faults_fired_; }
  // Every call from now on, in order (reads included).
  void KeepCallLog() { keep_log_ = true; }
  const std::vector<FileCall>& call_log() const { return log_; }

 private:
  // Counts (and logs) the call; returns the errno to fail with, or 0.
  int Fault(FileOp op, const std::string& name, const std::string& to = {});
  // Name of the file open on `fd`, for the log and the seam.
  const std::string& NameOf(int fd) const;

  struct Pending {
    FileOp op;
    std::string name;  // empty: any
    int calls_left;
    int error;
  };
  // A folder locked through this object; `fd` is ours to close (-1 for the
  // folder's own descriptor).
  struct HeldLock {
    dev_t device;
    ino_t inode;
    int fd;
  };
  std::string folder_;
  int dir_fd_ = -1;
  int dir_error_ = 0;  // why the folder did not open: every call on it fails so
  std::vector<HeldLock> locks_;
  std::array<int, static_cast<std::size_t>(FileOp::kCount)> calls_{};
  std::vector<Pending> pending_;
  int faults_fired_ = 0;
  std::map<int, std::string> open_names_;
  bool keep_log_ = false;
  std::vector<FileCall> log_;
};

}  // namespace console
