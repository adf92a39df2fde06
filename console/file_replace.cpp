#include "console/file_replace.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>

#include "console/host_files.h"

namespace console {
namespace {

// Our own files (the temporaries) are made new and never opened through a
// symbolic link: a planted link cannot send our bytes anywhere.
constexpr int kOwnNew = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW;

// Writes all of `bytes` to `fd` from its start; 0 or -errno.
int WriteWhole(HostFiles& files, int fd, const uint8_t* bytes, std::size_t count, int64_t at) {
  if (count == 0) return 0;
  const ssize_t n = files.WriteAt(fd, bytes, count, at);
  if (n < 0) return static_cast<int>(n);
  if (static_cast<std::size_t>(n) < count) return -ENOSPC;  // a full disk stores only part
  return 0;
}

// Copies the file `from` to the new file `to` (mode `mode`), synced; 0 or
// -errno.  `to` is removed again when the copy fails.
int CopyFile(HostFiles& files, const std::string& from, const std::string& to, mode_t mode) {
  const int in = files.Open(from, O_RDONLY);
  if (in < 0) return in;
  const int out = files.Open(to, kOwnNew, mode);
  if (out < 0) {
    files.Close(in);
    return out;
  }
  int rc = files.SetMode(out, mode);
  std::vector<uint8_t> chunk(std::size_t{1} << 16);
  int64_t at = 0;
  while (rc == 0) {
    const ssize_t n = files.ReadAt(in, chunk.data(), chunk.size(), at);
    if (n < 0) rc = static_cast<int>(n);
    if (n <= 0) break;
    rc = WriteWhole(files, out, chunk.data(), static_cast<std::size_t>(n), at);
    at += n;
  }
  if (rc == 0) rc = files.Sync(out);
  files.Close(in);
  if (const int closed = files.Close(out); rc == 0) rc = closed;
  if (rc < 0) files.Unlink(to);
  return rc;
}

// A second, complete name for `file`: linked (or copied where links fail)
// to `temporary`, synced, then renamed over `backup`; 0 or -errno, with
// `backup` as it was and `temporary` gone on a failure.  The previous
// backup stays under `previous` (`kept_previous`) until the caller knows
// whether the new file took its place.
int MakeBackup(HostFiles& files, const std::string& file, const std::string& backup, const std::string& temporary,
               const std::string& previous, bool& kept_previous, mode_t mode) {
  kept_previous = false;
  files.Unlink(temporary);  // left over from an interrupted run
  if (files.Link(file, temporary) == 0) {
    // The link shares the old file's bytes: make sure those are on disk too.
    const int fd = files.Open(temporary, O_RDONLY | O_NOFOLLOW);
    if (fd < 0) {
      files.Unlink(temporary);
      return fd;
    }
    int rc = files.Sync(fd);
    if (const int closed = files.Close(fd); rc == 0) rc = closed;
    if (rc < 0) {
      files.Unlink(temporary);
      return rc;
    }
  } else if (const int rc = CopyFile(files, file, temporary, mode); rc < 0) {
    // Links are not to be had here (another file system, FAT, a network
    // mount, too many links) and neither is a copy.
    return rc;
  }
  files.Unlink(previous);  // left over from an interrupted run
  kept_previous = files.Exists(backup) > 0 && files.Link(backup, previous) == 0;
  if (const int rc = files.Rename(temporary, backup); rc < 0) {
    files.Unlink(temporary);  // `backup` may be a folder, say
    if (kept_previous) files.Unlink(previous);
    kept_previous = false;
    return rc;
  }
  // When the backup already was a second name of the file (a run killed
  // after making it), the rename of two names of one file does nothing and
  // leaves the temporary name behind.
  if (files.Exists(temporary) > 0) files.Unlink(temporary);
  return files.SyncFolderOf(backup);
}

}  // namespace

void ReplaceFile(HostFiles& files, const std::string& name, const std::vector<uint8_t>& bytes,
                 const std::string& backup, Location where) {
  // Through a symbolic link to the file itself: the link stays a link.
  std::string target;
  if (const int rc = files.ResolveLinks(name, target); rc < 0) StopForError(-rc, true, where);
  const std::string temporary = target + ".new";
  auto fail = [&](int error, int fd) {
    if (fd >= 0) files.Close(fd);
    files.Unlink(temporary);
    StopForError(error, false, where);
  };

  const int old_mode = files.ModeOf(target);
  const bool had_file = old_mode != -ENOENT;
  const mode_t mode = old_mode >= 0 ? static_cast<mode_t>(old_mode) : 0644;

  // Left over from an interrupted run; a link is removed, not followed.
  files.Unlink(temporary);
  const int fd = files.Open(temporary, kOwnNew, mode);
  if (fd < 0) StopForError(-fd, true, where);
  if (const int rc = files.SetMode(fd, mode); rc < 0) fail(-rc, fd);
  if (const int rc = WriteWhole(files, fd, bytes.data(), bytes.size(), 0); rc < 0) fail(-rc, fd);
  if (const int rc = files.Sync(fd); rc < 0) fail(-rc, fd);
  if (const int rc = files.Close(fd); rc < 0) fail(-rc, -1);

  const bool backed_up = !backup.empty() && had_file;
  const std::string previous = backup + ".old";
  bool kept_previous = false;
  if (backed_up) {
    if (const int rc = MakeBackup(files, target, backup, backup + ".new", previous, kept_previous, mode); rc < 0)
      fail(-rc, -1);
  }
  if (const int rc = files.Rename(temporary, target); rc < 0) {
    // The new backup is a second name of the list that stays: later saves
    // would change it.  The previous one takes its name back.
    if (backed_up) {
      if (kept_previous) files.Rename(previous, backup);
      else files.Unlink(backup);
      files.SyncFolderOf(backup);
    }
    fail(-rc, -1);
  }
  if (kept_previous) files.Unlink(previous);
  // Until the folder is synced the rename may still be lost.
  if (const int rc = files.SyncFolderOf(target); rc < 0) StopForError(-rc, false, where);
}

int SettleBackup(HostFiles& files, const std::string& name, const std::string& backup) {
  const std::string previous = backup + ".old";
  struct stat st {};
  const int leftover = files.StatOf(previous, st);
  if (leftover < 0 && leftover != -ENOENT) return leftover;
  const int found = files.StatOf(backup, st);
  if (found < 0 && found != -ENOENT) return found;
  if (leftover == -ENOENT && found == -ENOENT) return 0;
  bool is_live = false;
  if (found == 0 && S_ISREG(st.st_mode)) {
    std::string target;
    if (const int rc = files.ResolveLinks(name, target); rc < 0) return rc;
    struct stat live {};
    const int rc = files.StatOf(target, live);
    if (rc < 0 && rc != -ENOENT) return rc;
    is_live = rc == 0 && live.st_dev == st.st_dev && live.st_ino == st.st_ino;
  }
  int rc = 0;
  if (leftover == 0) {
    rc = is_live || found == -ENOENT ? files.Rename(previous, backup) : files.Unlink(previous);
  } else if (is_live) {
    rc = files.Unlink(backup);
  } else {
    return 0;  // a backup of its own and nothing left over
  }
  if (rc < 0) return rc;
  return files.SyncFolderOf(backup);
}

}  // namespace console
