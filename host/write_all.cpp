#include "host/write_all.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

namespace host {

bool WriteAll(int fd, const char* data, std::size_t size, WriteCall write_call) {
  int refusals = 0;
  while (size > 0) {
    const ssize_t n = write_call(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      // A descriptor left non-blocking (its flags are shared with whoever
      // else has it open): wait until there is room.
      if (errno == EAGAIN || errno == EWOULDBLOCK) {
        pollfd room{fd, POLLOUT, 0};
        if (::poll(&room, 1, -1) >= 0 || errno == EINTR) continue;
      }
      if (++refusals >= kWriteAttempts) return false;  // the terminal is gone
      continue;
    }
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace host
