/*
 * Opens, checks and reads files through the HostFiles it was given, and turns failures into
 * ToolErrors that name the file as the user knows it. The public readers differ only in how they
 * treat a missing file or a symbolic link; they share OpenIfThere for the checks and ReadOpen for
 * the bytes. A writing command calls LockForWriting before it relies on what it reads.
 */
#include "tools/model/data_folder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <new>
#include <stdexcept>
#include <vector>

#include "console/folder_lock.h"
#include "console/host_files.h"
#include "tools/model/tool_error.h"

namespace tools {

std::string DataFolder::Shown(const std::string& name) const {
  if (shown_.empty() || shown_ == ".") return name;
  if (shown_.back() == '/') return shown_ + name;
  return shown_ + "/" + name;
}

// Takes a positive errno value, so callers negate the negative codes that files_ returns.
void DataFolder::Fail(const std::string& name, int error) const {
  throw ToolError(Shown(name) + ": " + std::strerror(error));
}

int DataFolder::OpenForReading(const std::string& name, uint64_t& size) {
  const int fd = OpenIfThere(name, size);
  if (fd == -ENOENT) Fail(name, ENOENT);
  return fd;
}

int DataFolder::OpenIfThere(const std::string& name, uint64_t& size, int flags) {
  // Non-blocking, so that a FIFO in the file's place cannot hang the open.
  const int fd = files_.Open(name, O_RDONLY | O_NONBLOCK | flags);
  // Returned rather than thrown, because a missing file is an error to some callers and a plain
  // answer to ReadIfThere.
  if (fd == -ENOENT) return fd;
  // Only with O_NOFOLLOW does this code mean a link in the file's place; otherwise it is a loop of
  // links and gets the general message.
  if (fd == -ELOOP && (flags & O_NOFOLLOW) != 0)
    throw ToolError(Shown(name) + ": a symbolic link in the place of verbtool's own file; nothing changed "
                    "(remove the link)");
  if (fd < 0) Fail(name, -fd);
  struct stat st {};
  // Asks the open descriptor, not the name, so the file checked is the one that will be read even
  // if the name is replaced meanwhile.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    files_.Close(fd);
    throw ToolError(Shown(name) + ": not a regular file");
  }
  size = static_cast<uint64_t>(st.st_size);
  return fd;
}

std::string DataFolder::ReadWhole(const std::string& name) {
  uint64_t size = 0;
  const int fd = OpenForReading(name, size);
  return ReadOpen(name, fd, size);
}

std::optional<std::string> DataFolder::ReadIfThere(const std::string& name) {
  uint64_t size = 0;
  const int fd = OpenIfThere(name, size);
  if (fd == -ENOENT) return std::nullopt;
  return ReadOpen(name, fd, size);
}

std::string DataFolder::ReadOwn(const std::string& name) {
  uint64_t size = 0;
  const int fd = OpenIfThere(name, size, O_NOFOLLOW);
  if (fd == -ENOENT) Fail(name, ENOENT);
  return ReadOpen(name, fd, size);
}

std::string DataFolder::ReadOpen(const std::string& name, int fd, uint64_t size) {
  std::string bytes;
  try {
    // The size comes from the file system and may exceed what a string can hold or memory can
    // give. The descriptor has no owner object, so each way out closes it by hand.
    bytes.resize(static_cast<std::size_t>(size));
  } catch (const std::bad_alloc&) {
    files_.Close(fd);
    throw ToolError(Shown(name) + ": too large to read");
  } catch (const std::length_error&) {
    files_.Close(fd);
    throw ToolError(Shown(name) + ": too large to read");
  }
  const ssize_t got = bytes.empty() ? 0 : files_.ReadAt(fd, bytes.data(), bytes.size(), 0);
  files_.Close(fd);
  // Tested after the close, since Fail throws.
  if (got < 0) Fail(name, static_cast<int>(-got));
  bytes.resize(static_cast<std::size_t>(got));  // the file may have shrunk meanwhile
  return bytes;
}

void DataFolder::LockForWriting() {
  // The folder did not open: say why, before anything is looked for in it.
  struct stat st {};
  if (const int rc = files_.FolderStat(st); rc < 0) throw ToolError(ShownFolder() + ": " + std::strerror(-rc));
  const console::DataFoldersLock lock =
      console::LockDataFolders(files_, {editor::kVerbListFile, editor::kNotesFile});
  // Only a lock held elsewhere stops the command; any other result lets it go on.
  if (lock.result != console::FolderLockResult::kBusy) return;
  // The folder another holds: this one, or one that a link leads to.
  const std::string folder = lock.busy_folder == "." ? ShownFolder()
                             : lock.busy_folder[0] == '/' ? lock.busy_folder
                                                          : Shown(lock.busy_folder);
  throw ToolError(folder + ": the data files are in use by another program" +
                  (lock.holder > 0 ? " (process " + std::to_string(lock.holder) + ")" : std::string()) +
                  ", an open editor or another verbtool; nothing changed");
}

DataImage DataFolder::Read() {
  // Read in its own statement so that the verb list comes first; the evaluation order of two calls
  // within one argument list is not fixed.
  std::string verb_list = ReadWhole(editor::kVerbListFile);
  return DataImage::FromFiles(verb_list, ReadWhole(editor::kNotesFile));
}

}  // namespace tools
