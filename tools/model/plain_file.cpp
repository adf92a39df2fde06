/*
 * Reads and writes whole files with POSIX calls; a failed open, read or write becomes a ToolError
 * with the path and the errno text. Both writers share one loop that carries on after partial
 * writes. One fills a temporary and renames it over the target, the other truncates and rewrites
 * the existing file itself.
 */
#include "tools/model/plain_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "tools/model/tool_error.h"

namespace tools {
namespace {

[[noreturn]] void Fail(const std::string& path, int error) { throw ToolError(path + ": " + std::strerror(error)); }

// 0, or the errno of the failed write (ENOSPC for one that stored nothing).
int WriteWhole(int fd, std::string_view bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    // A signal came before any byte was written, so the same piece is tried again.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return n < 0 ? errno : ENOSPC;
    done += static_cast<std::size_t>(n);
  }
  return 0;
}

}  // namespace

std::string ReadPlainFile(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) Fail(path, errno);
  std::string bytes;
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      // Saved first because close may change errno.
      const int error = errno;
      ::close(fd);
      Fail(path, error);
    }
    if (n == 0) break;
    bytes.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return bytes;
}

void ReplacePlainFile(const std::string& path, std::string_view bytes, const std::string& suffix) {
  const std::string temporary = path + suffix;
  ::unlink(temporary.c_str());
  // O_EXCL refuses an existing name, which is why a leftover temporary is unlinked first.
  const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (fd < 0) Fail(temporary, errno);
  if (const int error = WriteWhole(fd, bytes); error != 0) {
    ::close(fd);
    ::unlink(temporary.c_str());
    Fail(temporary, error);
  }
  // The rename runs only after a successful close, so until then path keeps its old content.
  if (::close(fd) != 0 || ::rename(temporary.c_str(), path.c_str()) != 0) {
    const int error = errno;
    ::unlink(temporary.c_str());
    Fail(path, error);
  }
}

void OverwritePlainFile(const std::string& path, std::string_view bytes) {
  // Without O_CREAT a missing file is an error, not a new file.
  const int fd = ::open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
  if (fd < 0) Fail(path, errno);
  if (const int error = WriteWhole(fd, bytes); error != 0) {
    ::close(fd);
    Fail(path, error);
  }
  if (::close(fd) != 0) Fail(path, errno);
}

}  // namespace tools
