/*
 * Runs file operations against one folder through a descriptor opened once in the constructor, so
 * relative names keep meaning that directory even if the process changes its own. The calls that
 * have a FileOp kind pass through Fault, which counts them, logs them if asked and may supply an
 * injected errno. Open remembers the name behind each descriptor so that later calls on it can be
 * logged and matched by name, until Close forgets it. Folder locks collect in locks_ and are given
 * up only by the destructor.
 */
#include "console/host_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include "console/name_pattern.h"

namespace console {
namespace {

// The folder part of `name`: "" for a name without one.
std::string FolderOf(const std::string& name) {
  const auto slash = name.rfind('/');
  // "a/b/c" gives "a/b". "/c" needs its own case: cutting before the slash would leave nothing,
  // which callers take for this object's own folder.
  return slash == std::string::npos ? "" : slash == 0 ? "/" : name.substr(0, slash);
}

}  // namespace

HostFiles::HostFiles(std::string folder) : folder_(std::move(folder)) {
  dir_fd_ = ::open(folder_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  // Kept because later system calls overwrite errno; construction itself does not fail.
  if (dir_fd_ < 0) dir_error_ = errno;
}

HostFiles::~HostFiles() {
  // Closing a descriptor drops its lock. An entry with -1 stands for dir_fd_, which is closed
  // once, below.
  for (const HeldLock& lock : locks_)
    if (lock.fd >= 0) ::close(lock.fd);
  if (dir_fd_ >= 0) ::close(dir_fd_);
}

std::string HostFiles::PathOf(const std::string& name) const {
  if (!name.empty() && name[0] == '/') return name;
  return folder_ + "/" + name;
}

void HostFiles::InjectFault(FileOp op, int nth, int error, std::string name) {
  // The count starts here, not at the first call ever made: nth 1 hits the next matching call.
  pending_.push_back({op, std::move(name), nth, error});
}

void HostFiles::ClearFaults() { pending_.clear(); }

const std::string& HostFiles::NameOf(int fd) const {
  // Static, so the returned reference stays valid after the call.
  static const std::string kUnknown;
  const auto it = open_names_.find(fd);
  return it == open_names_.end() ? kUnknown : it->second;
}

int HostFiles::Fault(FileOp op, const std::string& name, const std::string& to) {
  // Counted and logged before the fault is chosen, so a call made to fail still appears in both.
  ++calls_[static_cast<std::size_t>(op)];
  if (keep_log_) log_.push_back({op, name, to});
  // Every fault waiting for this kind of call counts it; the first one due fires.
  int error = 0;
  auto due = pending_.end();
  for (auto it = pending_.begin(); it != pending_.end(); ++it) {
    if (it->op != op || (!it->name.empty() && it->name != name)) continue;
    // Every matching fault counts down, but one call fires only one. Two faults set with nth 1
    // fail the next two calls: the second drops to 0 along with the first, stays pending, and
    // fires at -1.
    if (--it->calls_left <= 0 && due == pending_.end()) due = it;
  }
  if (due != pending_.end()) {
    error = due->error;
    pending_.erase(due);
    ++faults_fired_;
  }
  return error;
}

int HostFiles::Open(const std::string& name, int flags, mode_t mode) {
  // kShortWrite is -1, so negating it would return 1, which looks like a valid descriptor; EIO
  // takes its place here and in the other calls that cannot be short.
  if (const int e = Fault(FileOp::kOpen, name)) return -(e == kShortWrite ? EIO : e);
  // The last entry is the one Fault has just added, so this must come before any other logged
  // call.
  if (keep_log_) log_.back().value = flags;
  if (dir_fd_ < 0) return -dir_error_;
  const int fd = ::openat(dir_fd_, name.c_str(), flags | O_CLOEXEC, mode);
  if (fd < 0) return -errno;
  struct stat st {};
  // The system lets a directory be opened for reading; it is refused here rather than at the first
  // read.
  if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
    ::close(fd);
    return -EISDIR;
  }
  open_names_[fd] = name;
  return fd;
}

ssize_t HostFiles::ReadAt(int fd, void* buffer, std::size_t count, int64_t offset) {
  if (const int e = Fault(FileOp::kRead, NameOf(fd))) return -(e == kShortWrite ? EIO : e);
  std::size_t done = 0;
  auto* out = static_cast<char*>(buffer);
  while (done < count) {
    // One pread may deliver less than asked, so the loop goes on until the count is met or the
    // file ends. A result below `count` therefore means end of file, and an error midway discards
    // the count of bytes already read.
    const ssize_t n = ::pread(fd, out + done, count - done, static_cast<off_t>(offset) + static_cast<off_t>(done));
    if (n < 0) {
      if (errno == EINTR) continue;
      return -errno;
    }
    if (n == 0) break;  // end of file
    done += static_cast<std::size_t>(n);
  }
  return static_cast<ssize_t>(done);
}

ssize_t HostFiles::WriteAt(int fd, const void* buffer, std::size_t count, int64_t offset) {
  std::size_t limit = count;
  if (const int e = Fault(FileOp::kWrite, NameOf(fd))) {
    if (e != kShortWrite) return -e;
    // Half, rounded down: 512 bytes store 256, and a single byte stores none. The result is an
    // ordinary short count, not an error.
    limit = count / 2;
  }
  std::size_t done = 0;
  int error = 0;
  const auto* in = static_cast<const char*>(buffer);
  while (done < limit) {
    const ssize_t n = ::pwrite(fd, in + done, limit - done, static_cast<off_t>(offset) + static_cast<off_t>(done));
    if (n < 0) {
      if (errno == EINTR) continue;
      error = errno;
      break;
    }
    if (n == 0) break;
    done += static_cast<std::size_t>(n);
  }
  // Only the bytes that reached the file are logged, so a replay repeats a partial write as it
  // happened.
  if (keep_log_) {
    log_.back().value = offset;
    log_.back().bytes.assign(in, done);
  }
  // Once something is stored, the count wins over the error: 100 of 512 bytes and then a full disk
  // returns 100. Callers must compare the result with `count`, not just test for a negative.
  return done == 0 && error != 0 ? -error : static_cast<ssize_t>(done);
}

int64_t HostFiles::Size(int fd) {
  struct stat st {};
  if (::fstat(fd, &st) != 0) return -errno;
  return static_cast<int64_t>(st.st_size);
}

int HostFiles::Sync(int fd) {
  if (const int e = Fault(FileOp::kSync, NameOf(fd))) return -(e == kShortWrite ? EIO : e);
  return ::fsync(fd) == 0 ? 0 : -errno;
}

int HostFiles::Truncate(int fd, int64_t length) {
  if (const int e = Fault(FileOp::kTruncate, NameOf(fd))) return -(e == kShortWrite ? EIO : e);
  if (keep_log_) log_.back().value = length;
  return ::ftruncate(fd, static_cast<off_t>(length)) == 0 ? 0 : -errno;
}

int HostFiles::Close(int fd) {
  // The name has to be looked up before the entry is erased.
  const int e = Fault(FileOp::kClose, NameOf(fd));
  open_names_.erase(fd);
  // The descriptor is closed even when the seam fails the call, as close(2)
  // does on an error.
  const int rc = ::close(fd) == 0 ? 0 : -errno;
  if (e != 0) return -(e == kShortWrite ? EIO : e);
  return rc;
}

int HostFiles::Rename(const std::string& from, const std::string& to) {
  if (const int e = Fault(FileOp::kRename, from, to)) return -(e == kShortWrite ? EIO : e);
  return ::renameat(dir_fd_, from.c_str(), dir_fd_, to.c_str()) == 0 ? 0 : -errno;
}

int HostFiles::SyncFolder() { return SyncFolderOf(""); }

int HostFiles::SyncFolderOf(const std::string& name) {
  const std::string folder = FolderOf(name);
  // The fault and the log go by folder, not file: for "db/x" the name is "db", and for a plain
  // name it is ".".
  if (const int e = Fault(FileOp::kSyncFolder, folder.empty() ? "." : folder)) return -(e == kShortWrite ? EIO : e);
  if (dir_fd_ < 0) return -dir_error_;
  if (folder.empty()) return ::fsync(dir_fd_) == 0 ? 0 : -errno;
  const int fd = ::openat(dir_fd_, folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return -errno;
  const int rc = ::fsync(fd) == 0 ? 0 : -errno;
  ::close(fd);
  return rc;
}

int HostFiles::Unlink(const std::string& name) {
  if (const int e = Fault(FileOp::kUnlink, name)) return -(e == kShortWrite ? EIO : e);
  return ::unlinkat(dir_fd_, name.c_str(), 0) == 0 ? 0 : -errno;
}

int HostFiles::Link(const std::string& from, const std::string& to) {
  if (const int e = Fault(FileOp::kLink, from, to)) return -(e == kShortWrite ? EIO : e);
  // Unlike a rename, a link never replaces an existing `to`; it fails with EEXIST.
  return ::linkat(dir_fd_, from.c_str(), dir_fd_, to.c_str(), 0) == 0 ? 0 : -errno;
}

int HostFiles::ResolveLinks(const std::string& name, std::string& target) {
  // As the kernel does: a chain of more than 40 links is a loop.
  constexpr int kMaxLinks = 40;
  std::string current = name;
  // The extra round lets the end of a chain of exactly 40 links still be examined.
  for (int links = 0; links <= kMaxLinks; ++links) {
    struct stat st {};
    if (::fstatat(dir_fd_, current.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
      if (errno != ENOENT) return -errno;
      target = current;  // a file yet to be made is its own target
      return 0;
    }
    if (!S_ISLNK(st.st_mode)) {
      target = current;
      return 0;
    }
    // One byte more than the link needs: a 5-byte link gets 6, so a result that fills the buffer
    // shows that the link grew since the status was taken. A reported size of 0 falls back to 255.
    std::string text(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : 255) + 1, '\0');
    const ssize_t n = ::readlinkat(dir_fd_, current.c_str(), text.data(), text.size());
    if (n < 0) return -errno;
    if (static_cast<std::size_t>(n) >= text.size()) return -ENAMETOOLONG;  // changed under us
    text.resize(static_cast<std::size_t>(n));
    if (text.empty()) return -ENOENT;
    if (text[0] == '/') {
      current = text;
    } else {
      // A relative link is read from the folder that holds the link.
      const auto slash = current.rfind('/');
      // "data/a" pointing to "../b" becomes "data/../b". The ".." is left for the kernel, which
      // resolves it correctly even when "data" is itself a link.
      current = slash == std::string::npos ? text : current.substr(0, slash + 1) + text;
    }
  }
  return -ELOOP;
}

int HostFiles::Mode(int fd) {
  struct stat st {};
  if (::fstat(fd, &st) != 0) return -errno;
  return static_cast<int>(st.st_mode & 07777);
}

int HostFiles::ModeOf(const std::string& name) {
  struct stat st {};
  // Follows symbolic links, so the mode is that of the file at the end.
  if (::fstatat(dir_fd_, name.c_str(), &st, 0) != 0) return -errno;
  return static_cast<int>(st.st_mode & 07777);
}

int HostFiles::SetMode(int fd, mode_t mode) { return ::fchmod(fd, mode) == 0 ? 0 : -errno; }

int HostFiles::LockFolderOf(const std::string& name) {
  if (dir_fd_ < 0) return -dir_error_;
  const std::string folder = FolderOf(name);
  const int fd = folder.empty() ? dir_fd_ : ::openat(dir_fd_, folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return -errno;
  // Also the way out for success without a new lock: fail(0) closes the spare descriptor and
  // returns 0.
  auto fail = [&](int error) {
    if (fd != dir_fd_) ::close(fd);
    return -error;
  };
  struct stat st {};
  if (::fstat(fd, &st) != 0) return fail(errno);
  // A second lock of one folder through another descriptor would be refused
  // by our own first one.
  for (const HeldLock& held : locks_)
    if (held.device == st.st_dev && held.inode == st.st_ino) return fail(0);
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) return fail(errno);
  locks_.push_back({st.st_dev, st.st_ino, fd == dir_fd_ ? -1 : fd});
  return 0;
}

int HostFiles::FolderStat(struct stat& st) const {
  if (dir_fd_ < 0) return -dir_error_;
  return ::fstat(dir_fd_, &st) == 0 ? 0 : -errno;
}

int HostFiles::FolderStatOf(const std::string& name, struct stat& st) const {
  const std::string folder = FolderOf(name);
  if (folder.empty()) return FolderStat(st);
  if (dir_fd_ < 0) return -dir_error_;
  if (::fstatat(dir_fd_, folder.c_str(), &st, 0) != 0) return -errno;
  // The lookup also succeeds on a plain file, hence the check.
  return S_ISDIR(st.st_mode) ? 0 : -ENOTDIR;
}

int HostFiles::Exists(const std::string& name) {
  if (const int e = Fault(FileOp::kFind, name)) return -(e == kShortWrite ? EIO : e);
  if (dir_fd_ < 0) return -dir_error_;
  struct stat st {};
  if (::fstatat(dir_fd_, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) return 1;
  // Only ENOENT means absent. Other errors come back negative, so the result must not be used as a
  // plain true or false.
  return errno == ENOENT ? 0 : -errno;
}

int HostFiles::StatOf(const std::string& name, struct stat& st) {
  if (const int e = Fault(FileOp::kFind, name)) return -(e == kShortWrite ? EIO : e);
  if (dir_fd_ < 0) return -dir_error_;
  return ::fstatat(dir_fd_, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 ? 0 : -errno;
}

int HostFiles::CountMatches(const std::string& pattern, bool match_hidden) {
  if (const int e = Fault(FileOp::kFind, pattern)) return -(e == kShortWrite ? EIO : e);
  // A pattern may carry a folder part; only the last component is a pattern.
  std::string folder = ".";
  std::string leaf = pattern;
  if (const auto slash = pattern.rfind('/'); slash != std::string::npos) {
    folder = slash == 0 ? "/" : pattern.substr(0, slash);
    leaf = pattern.substr(slash + 1);
  }
  // A pattern ending in a slash names no entry, so the folder is not even opened.
  if (leaf.empty()) return 0;
  const int fd = folder[0] == '/' ? ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)
                                  : ::openat(dir_fd_, folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return -errno;
  // On success the stream owns `fd` and closedir closes it, which is why dir_fd_ is never handed
  // over; on failure it is still ours to close.
  DIR* dir = ::fdopendir(fd);
  if (dir == nullptr) {
    const int e = errno;
    ::close(fd);
    return -e;
  }
  int found = 0;
  while (const dirent* entry = ::readdir(dir)) {
    if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0) continue;
    // Without `match_hidden` only a pattern that names the dot finds a dot file.
    if (!match_hidden && entry->d_name[0] == '.' && leaf[0] != '.') continue;
    if (!MatchesNamePattern(leaf, entry->d_name)) continue;
    struct stat st {};
    // Links are followed here: one to a regular file counts, a dangling one does not.
    if (::fstatat(::dirfd(dir), entry->d_name, &st, 0) == 0 && S_ISREG(st.st_mode)) ++found;
  }
  ::closedir(dir);
  return found;
}

bool HostFiles::ParentExists(const std::string& name) const {
  const auto slash = name.rfind('/');
  // Without a folder part the question is only whether this object's own folder opened.
  if (slash == std::string::npos) return dir_fd_ >= 0;
  const std::string folder = slash == 0 ? "/" : name.substr(0, slash);
  struct stat st {};
  const int rc = folder[0] == '/' ? ::stat(folder.c_str(), &st) : ::fstatat(dir_fd_, folder.c_str(), &st, 0);
  return rc == 0 && S_ISDIR(st.st_mode);
}

}  // namespace console
