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

void DataFolder::Fail(const std::string& name, int error) const {
  throw ToolError(Shown(name) + ": " + std::strerror(error));
}

int DataFolder::OpenForReading(const std::string& name, uint64_t& size) {
  // Non-blocking, so that a FIFO in the file's place cannot hang the open.
  const int fd = files_.Open(name, O_RDONLY | O_NONBLOCK);
  if (fd < 0) Fail(name, -fd);
  struct stat st {};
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
  std::string bytes;
  try {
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
  if (got < 0) Fail(name, static_cast<int>(-got));
  bytes.resize(static_cast<std::size_t>(got));  // the file may have shrunk meanwhile
  return bytes;
}

void DataFolder::LockForWriting() {
  struct stat st {};
  if (files_.FolderStat(st) < 0) {
    // The folder did not open: say why, before anything is looked for in it.
    const int fd = ::open(files_.folder().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    const int error = fd < 0 ? errno : ENOENT;
    if (fd >= 0) ::close(fd);
    throw ToolError((shown_.empty() ? std::string(".") : shown_) + ": " + std::strerror(error));
  }
  if (console::LockFolder(files_) != console::FolderLockResult::kBusy) return;
  const pid_t holder = console::FolderLockHolder(files_);
  const std::string folder = shown_.empty() ? "." : shown_;
  throw ToolError(folder + ": the data files are in use by another program" +
                  (holder > 0 ? " (process " + std::to_string(holder) + ")" : std::string()) +
                  ", an open editor or another verbtool; nothing changed");
}

DataImage DataFolder::Read() {
  std::string verb_list = ReadWhole(editor::kVerbListFile);
  return DataImage::FromFiles(verb_list, ReadWhole(editor::kNotesFile));
}

bool DataFolder::ExistsAsFile(const std::string& name, int& mode) {
  const int fd = files_.Open(name, O_RDONLY | O_NONBLOCK);
  if (fd == -ENOENT) return false;
  if (fd < 0) Fail(name, -fd);
  struct stat st {};
  const bool regular = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  files_.Close(fd);
  if (!regular) throw ToolError(Shown(name) + ": not a regular file");
  mode = static_cast<int>(st.st_mode & 07777);
  return true;
}

std::string DataFolder::WriteTemporary(const std::string& name, const std::string& bytes, int mode) {
  std::string temporary;
  int fd = -EEXIST;
  for (int attempt = 0; fd == -EEXIST && attempt < 100; ++attempt) {
    temporary = name + ".tmp" + std::to_string(::getpid()) + "-" + std::to_string(attempt);
    fd = files_.Open(temporary, O_WRONLY | O_CREAT | O_EXCL, 0666);
  }
  if (fd < 0) Fail(temporary, -fd);
  int error = 0;
  if (mode >= 0) {
    if (const int rc = files_.SetMode(fd, static_cast<mode_t>(mode)); rc < 0) error = -rc;
  }
  if (error == 0 && !bytes.empty()) {
    const ssize_t n = files_.WriteAt(fd, bytes.data(), bytes.size(), 0);
    if (n < 0) error = static_cast<int>(-n);
    else if (static_cast<std::size_t>(n) < bytes.size()) error = ENOSPC;
  }
  if (error == 0) {
    if (const int rc = files_.Sync(fd); rc < 0) error = -rc;
  }
  if (const int rc = files_.Close(fd); rc < 0 && error == 0) error = -rc;
  if (error != 0) {
    files_.Unlink(temporary);
    Fail(temporary, error);
  }
  return temporary;
}

void DataFolder::Write(const DataImage& image, bool replace) {
  const std::string names[2] = {editor::kNotesFile, editor::kVerbListFile};
  const std::string contents[2] = {image.notes, image.VerbListBytes()};
  int modes[2] = {-1, -1};
  for (std::size_t i = 0; i < 2; ++i) {
    if (ExistsAsFile(names[i], modes[i]) && !replace)
      throw ToolError(Shown(names[i]) + ": file exists (use --force to replace the data files)");
  }

  std::vector<std::string> temporaries;
  auto discard = [&] {
    for (const auto& t : temporaries) files_.Unlink(t);
  };
  try {
    for (std::size_t i = 0; i < 2; ++i) temporaries.push_back(WriteTemporary(names[i], contents[i], modes[i]));
  } catch (const ToolError&) {
    discard();
    throw;
  }

  // Without `replace` a name is taken by a hard link, which fails rather than
  // replace a file that appeared since the test above.
  bool placed_first = false;
  for (std::size_t i = 0; i < 2; ++i) {
    int rc = 0;
    if (replace) {
      rc = files_.Rename(temporaries[i], names[i]);
    } else {
      rc = files_.Link(temporaries[i], names[i]);
      if (rc == -EPERM || rc == -EOPNOTSUPP || rc == -EMLINK) {  // no hard links here
        int ignored = 0;
        rc = ExistsAsFile(names[i], ignored) ? -EEXIST : files_.Rename(temporaries[i], names[i]);
      }
    }
    if (rc < 0) {
      discard();
      if (placed_first && !replace) files_.Unlink(names[0]);
      if (rc == -EEXIST) throw ToolError(Shown(names[i]) + ": file exists (use --force to replace the data files)");
      if (placed_first && replace)
        throw ToolError(Shown(names[i]) + ": " + std::strerror(-rc) + " (" + Shown(names[0]) +
                        " was already replaced)");
      Fail(names[i], -rc);
    }
    placed_first = true;
  }
  if (!replace) discard();  // the links hold the data now
  files_.SyncFolder();
}

}  // namespace tools
