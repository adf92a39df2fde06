#include "console/video_memory.h"

#include <algorithm>

namespace console {

bool VideoMemory::Contains(uint16_t segment, uint16_t offset) {
  const uint32_t linear = Linear(segment, offset);
  return linear >= kBaseAddress && linear < kBaseAddress + kSize;
}

std::span<const uint8_t> VideoMemory::View(uint16_t segment, uint16_t offset, std::size_t length) const {
  const uint32_t linear = Linear(segment, offset);
  if (linear < kBaseAddress || linear - kBaseAddress + length > kSize) return {};
  return std::span<const uint8_t>(bytes_).subspan(linear - kBaseAddress, length);
}

uint8_t VideoMemory::Read(uint16_t segment, uint16_t offset) const {
  if (!Contains(segment, offset)) return 0;
  return bytes_[Linear(segment, offset) - kBaseAddress];
}

bool VideoMemory::WrittenSince(std::size_t index, std::size_t length, uint64_t stamp) const {
  if (length == 0 || index >= kSize || stamp >= write_count_) return false;
  const std::size_t last = std::min<std::size_t>(index + length - 1, kSize - 1);
  for (std::size_t block = index / kBlockSize; block <= last / kBlockSize; ++block)
    if (block_stamps_[block] > stamp) return true;
  return false;
}

void VideoMemory::Write(uint16_t segment, uint16_t offset, uint8_t value) {
  if (!Contains(segment, offset)) return;
  const uint32_t index = Linear(segment, offset) - kBaseAddress;
  bytes_[index] = value;
  Stamp(index);
}

void VideoMemory::WriteCell(uint16_t segment, uint16_t offset, uint8_t character, uint8_t attribute) {
  const uint32_t linear = Linear(segment, offset);
  if (linear >= kBaseAddress && linear + 1 < kBaseAddress + kSize) {
    const uint32_t index = linear - kBaseAddress;
    bytes_[index] = character;
    bytes_[index + 1] = attribute;
    // A cell starts at an even index, so both bytes are in one block.
    Stamp(index);
    if ((index + 1) / kBlockSize != index / kBlockSize) Stamp(index + 1);
    return;
  }
  Write(segment, offset, character);  // a cell astride the buffer's end
  Write(segment, static_cast<uint16_t>(offset + 1), attribute);
}

}  // namespace console
