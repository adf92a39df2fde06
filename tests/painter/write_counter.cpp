#include "painter/write_counter.h"

#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>

namespace {

std::atomic<int> counted_fd{-1};
std::atomic<int> writes{0};

}  // namespace

// Takes the place of the C library's write for this program and the
// libraries it loads.
extern "C" ssize_t write(int fd, const void* data, size_t size) {
  if (fd == counted_fd.load()) writes.fetch_add(1);
  return ::syscall(SYS_write, fd, data, size);
}

namespace host {

WriteCounter::WriteCounter(int fd) {
  writes.store(0);
  counted_fd.store(fd);
}

WriteCounter::~WriteCounter() { counted_fd.store(-1); }

int WriteCounter::Take() { return writes.exchange(0); }

}  // namespace host
