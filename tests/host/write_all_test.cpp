// Writing every byte to the terminal: a refused write is tried again, so
// one failure does not lose the bytes that give the terminal back.
#include "host/write_all.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <thread>

namespace host {
namespace {

// A terminal that refuses the first `failures` writes with `error`, then
// takes at most `chunk` bytes a write.
struct FakeTerminal {
  int failures = 0;
  int error = EIO;
  std::size_t chunk = 1000;
  int calls = 0;
  std::string received;
};
FakeTerminal* fake = nullptr;

ssize_t FakeWrite(int, const void* data, std::size_t size) {
  ++fake->calls;
  if (fake->failures > 0) {
    --fake->failures;
    errno = fake->error;
    return -1;
  }
  const std::size_t n = std::min(size, fake->chunk);
  fake->received.append(static_cast<const char*>(data), n);
  return static_cast<ssize_t>(n);
}

TEST(WriteAllTest, RefusedWritesAreTriedAgainUpToALimit) {
  struct Case {
    int failures;
    int error;
    std::size_t chunk;
    bool written;
  };
  const Case cases[] = {
      {0, EIO, 1000, true},       {1, EIO, 1000, true},    {1, ENOSPC, 3, true},
      {kWriteAttempts - 1, EIO, 1000, true}, {kWriteAttempts, EIO, 1000, false}, {1, EINTR, 2, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.failures) + " " + std::strerror(c.error));
    FakeTerminal terminal;
    terminal.failures = c.failures;
    terminal.error = c.error;
    terminal.chunk = c.chunk;
    fake = &terminal;
    const std::string bytes = "\x1b[?2004l\x1b[?1049l";
    EXPECT_EQ(WriteAll(1, bytes.data(), bytes.size(), &FakeWrite), c.written);
    EXPECT_EQ(terminal.received, c.written ? bytes : "");
    fake = nullptr;
  }
}

// write(2), telling `full_fd` when the descriptor is first found full.
int full_fd = -1;
ssize_t WriteNotingFull(int fd, const void* data, std::size_t size) {
  const ssize_t n = ::write(fd, data, size);
  if (n < 0 && errno == EAGAIN && full_fd >= 0) {
    const int error = errno;
    const char full = 'F';
    const ssize_t told = ::write(full_fd, &full, 1);
    static_cast<void>(told);
    ::close(full_fd);
    full_fd = -1;
    errno = error;
  }
  return n;
}

// A terminal left non-blocking by whoever shares it: the writer fills it
// until EAGAIN and must wait for room, while a reader drains it.  Waiting
// for the wrong event would block for good; the reader then gives up after
// a long silence and closes its end, so that the hang ends as a failure.
TEST(WriteAllTest, ANonBlockingDescriptorThatFillsUpGetsEveryByte) {
  int pipe_fds[2];
  ASSERT_EQ(::pipe2(pipe_fds, O_CLOEXEC), 0);
  const int read_fd = pipe_fds[0];
  const int write_fd = pipe_fds[1];
  ASSERT_EQ(::fcntl(write_fd, F_SETFL, ::fcntl(write_fd, F_GETFL) | O_NONBLOCK), 0);
  // Far more than a pipe holds, and no two pipe-fulls alike.
  std::string bytes(1 << 20, '\0');
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>((i * 7 + i / 4099) & 0xFF);
  // A closed reader must show up as a failed write, not end the test.
  struct sigaction ignore{};
  ignore.sa_handler = SIG_IGN;
  struct sigaction before{};
  ASSERT_EQ(::sigaction(SIGPIPE, &ignore, &before), 0);

  int full_pipe[2];
  ASSERT_EQ(::pipe2(full_pipe, O_CLOEXEC), 0);
  full_fd = full_pipe[1];

  std::string received;
  std::thread reader([&] {
    // Nothing is read until the writer has found the pipe full.
    pollfd full{full_pipe[0], POLLIN, 0};
    const bool filled = ::poll(&full, 1, 10000) == 1;
    ::close(full_pipe[0]);
    char chunk[4096];
    while (filled) {
      pollfd ready{read_fd, POLLIN, 0};
      if (::poll(&ready, 1, 10000) <= 0) break;  // the writer is stuck
      const ssize_t n = ::read(read_fd, chunk, sizeof chunk);
      if (n <= 0) break;  // the writer is done
      received.append(chunk, static_cast<std::size_t>(n));
    }
    ::close(read_fd);
  });
  const bool written = WriteAll(write_fd, bytes.data(), bytes.size(), &WriteNotingFull);
  ::close(write_fd);
  if (full_fd >= 0) ::close(full_fd);
  full_fd = -1;
  reader.join();
  ::sigaction(SIGPIPE, &before, nullptr);
  EXPECT_TRUE(written);
  EXPECT_EQ(received.size(), bytes.size());
  EXPECT_TRUE(received == bytes);
}

}  // namespace
}  // namespace host
