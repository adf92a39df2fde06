// Writing every byte to the terminal: a refused write is tried again, so
// one failure does not lose the bytes that give the terminal back.
#include "host/write_all.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>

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

}  // namespace
}  // namespace host
