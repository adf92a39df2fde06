#pragma once
// Writes every byte to a descriptor, retrying after interrupted writes and
// waiting for room on a non-blocking one.  Only write(2) and poll(2) are
// used, so signal handlers may call it too.
#include <sys/types.h>
#include <unistd.h>

#include <cstddef>
#include <string>

namespace host {

// A write the terminal refuses for another reason is tried again, up to
// this many times in all: a terminal that drops one write may take the
// next, and the bytes that give it back must not be lost to one failure.
inline constexpr int kWriteAttempts = 3;

using WriteCall = ssize_t (*)(int, const void*, std::size_t);

// True when every byte was written; `write_call` is write(2) but in tests.
bool WriteAll(int fd, const char* data, std::size_t size, WriteCall write_call = &::write);
inline bool WriteAll(int fd, const std::string& bytes) { return WriteAll(fd, bytes.data(), bytes.size()); }

}  // namespace host
