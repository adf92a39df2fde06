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

bool VideoMemory::ChangedSince(std::size_t index, std::size_t length, uint64_t stamp) const {
  if (length == 0 || index >= kSize || stamp >= change_count_) return false;
  const std::size_t last = std::min<std::size_t>(index + length - 1, kSize - 1);
  for (std::size_t block = index / kBlockSize; block <= last / kBlockSize; ++block)
    if (block_stamps_[block] > stamp) return true;
  return false;
}

void VideoMemory::Write(uint16_t segment, uint16_t offset, uint8_t value) {
  if (!Contains(segment, offset)) return;
  Put(Linear(segment, offset) - kBaseAddress, value);
}

void VideoMemory::WriteCell(uint16_t segment, uint16_t offset, uint8_t character, uint8_t attribute) {
  const uint32_t linear = Linear(segment, offset);
  if (linear >= kBaseAddress && linear + 1 < kBaseAddress + kSize) {
    const uint32_t index = linear - kBaseAddress;
    Put(index, character);
    Put(index + 1, attribute);
    return;
  }
  Write(segment, offset, character);  // a cell astride the buffer's end
  Write(segment, static_cast<uint16_t>(offset + 1), attribute);
}

}  // namespace console

namespace console {

void VideoMemory::WriteCells(uint16_t segment, uint16_t offset, std::span<const uint8_t> text, uint8_t attribute) {
  const uint32_t linear = Linear(segment, offset);
  const std::size_t bytes = text.size() * 2;
  // Offsets wrap within their segment, so a run that would pass the
  // segment's end, or that does not lie inside the buffer, goes cell by cell.
  if (text.empty()) return;
  if (linear < kBaseAddress || linear - kBaseAddress + bytes > kSize || offset + bytes > 0x10000) {
    for (std::size_t i = 0; i < text.size(); ++i)
      WriteCell(segment, static_cast<uint16_t>(offset + 2 * i), text[i], attribute);
    return;
  }
  // One count for the run: each block in which it changed something gets it.
  const uint64_t stamp = change_count_ + 1;
  bool changed = false;
  const std::size_t first = linear - kBaseAddress;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const std::size_t at = first + 2 * i;
    if (bytes_[at] == text[i] && bytes_[at + 1] == attribute) continue;
    bytes_[at] = text[i];
    bytes_[at + 1] = attribute;
    block_stamps_[at / kBlockSize] = stamp;
    block_stamps_[(at + 1) / kBlockSize] = stamp;
    changed = true;
  }
  if (changed) change_count_ = stamp;
}

}  // namespace console
