#include "console/video_memory.h"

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

void VideoMemory::Write(uint16_t segment, uint16_t offset, uint8_t value) {
  if (!Contains(segment, offset)) return;
  bytes_[Linear(segment, offset) - kBaseAddress] = value;
}

void VideoMemory::WriteCell(uint16_t segment, uint16_t offset, uint8_t character, uint8_t attribute) {
  const uint32_t linear = Linear(segment, offset);
  if (linear >= kBaseAddress && linear + 1 < kBaseAddress + kSize) {
    bytes_[linear - kBaseAddress] = character;
    bytes_[linear - kBaseAddress + 1] = attribute;
    return;
  }
  Write(segment, offset, character);  // a cell astride the buffer's end
  Write(segment, static_cast<uint16_t>(offset + 1), attribute);
}

}  // namespace console
