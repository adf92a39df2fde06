#include "console/file_replace.h"

#include <fcntl.h>

#include <cerrno>

#include "console/host_files.h"

namespace console {

void ReplaceFile(HostFiles& files, const std::string& name, const std::vector<uint8_t>& bytes,
                 const std::string& backup, Location where) {
  const std::string temporary = name + ".new";
  auto fail = [&](int error, int fd) {
    if (fd >= 0) files.Close(fd);
    files.Unlink(temporary);
    StopForError(error, false, where);
  };

  mode_t mode = 0644;
  if (const int m = files.ModeOf(name); m >= 0) mode = static_cast<mode_t>(m);

  files.Unlink(temporary);  // left over from an interrupted run
  const int fd = files.Open(temporary, O_WRONLY | O_CREAT | O_EXCL, mode);
  if (fd < 0) StopForError(-fd, true, where);
  if (const int rc = files.SetMode(fd, mode); rc < 0) fail(-rc, fd);
  if (!bytes.empty()) {
    const ssize_t n = files.WriteAt(fd, bytes.data(), bytes.size(), 0);
    if (n < 0) fail(static_cast<int>(-n), fd);
    if (static_cast<std::size_t>(n) < bytes.size()) fail(ENOSPC, fd);
  }
  if (const int rc = files.Sync(fd); rc < 0) fail(-rc, fd);
  if (const int rc = files.Close(fd); rc < 0) fail(-rc, -1);

  if (!backup.empty()) {
    // A second name for the old file: the backup appears atomically and the
    // old version stays reachable whatever happens next.
    files.Unlink(backup);
    files.Link(name, backup);
  }
  if (const int rc = files.Rename(temporary, name); rc < 0) fail(-rc, -1);
  files.SyncFolder();
}

}  // namespace console
