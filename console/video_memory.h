#pragma once
// The PC's text screen buffer: 64 KiB from paragraph 0xB000, which holds
// both the monochrome buffer (B000:0000) and the colour one (B800:0000).
// Every access names a paragraph and an offset, as real-mode code does; an
// address outside the buffer reads as 0 and is not written, so no caller can
// reach memory outside it.
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace console {

class VideoMemory {
 public:
  static constexpr uint32_t kBaseAddress = 0xB0000;  // linear address of B000:0000
  static constexpr uint32_t kSize = 0x10000;

  uint8_t Read(uint16_t segment, uint16_t offset) const;
  void Write(uint16_t segment, uint16_t offset, uint8_t value);
  // A character and its attribute, as two consecutive bytes.
  void WriteCell(uint16_t segment, uint16_t offset, uint8_t character, uint8_t attribute);
  // `length` bytes from segment:offset, or an empty view when they do not
  // all lie inside the buffer.
  std::span<const uint8_t> View(uint16_t segment, uint16_t offset, std::size_t length) const;
  // True when segment:offset falls inside the buffer.
  static bool Contains(uint16_t segment, uint16_t offset);

 private:
  static uint32_t Linear(uint16_t segment, uint16_t offset) {
    return (static_cast<uint32_t>(segment) << 4) + offset;
  }
  std::array<uint8_t, kSize> bytes_{};
};

}  // namespace console
