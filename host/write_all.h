#pragma once
// Writes every byte to a descriptor, retrying after interrupted writes and
// waiting for room on a non-blocking one.  Only write(2) and poll(2) are
// used, so signal handlers may call it too.
#include <cstddef>
#include <string>

namespace host {

void WriteAll(int fd, const char* data, std::size_t size);
inline void WriteAll(int fd, const std::string& bytes) { WriteAll(fd, bytes.data(), bytes.size()); }

}  // namespace host
