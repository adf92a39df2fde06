/*
 * Passes gathered bytes to the stream when room runs out, on request and at destruction.
 */
#include "tools/model/output_buffer.h"

#include <cstring>
#include <ostream>

namespace tools {

OutputBuffer::OutputBuffer(std::ostream& out) : out_(out), buffer_(new char[kCapacity]) {}

OutputBuffer::~OutputBuffer() { Flush(); }

void OutputBuffer::Flush() {
  if (used_ > 0) out_.write(buffer_.get(), static_cast<std::streamsize>(used_));
  used_ = 0;
}

void OutputBuffer::MakeRoom(std::size_t size) {
  // Flushing first leaves nothing to copy into a larger buffer.
  Flush();
  if (size <= capacity_) return;
  buffer_.reset(new char[size]);
  capacity_ = size;
}

}  // namespace tools
