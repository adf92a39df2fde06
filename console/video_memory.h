#pragma once
// The PC's text screen buffer: 64 KiB from paragraph 0xB000, which holds
// both the monochrome buffer (B000:0000) and the colour one (B800:0000).
// Every access names a paragraph and an offset, as real-mode code does; an
// address outside the buffer reads as 0 and is not written, so no caller can
// reach memory outside it.
//
// Every write that changes a byte also stamps the block of kBlockSize bytes
// it falls in with a count that only grows, so a reader that remembers the
// count it last saw can find what changed since without comparing the whole
// buffer (a write of what is there already changes nothing).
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
  // Characters `text` from segment:offset on, one cell each, all with
  // `attribute`: what WriteCell would leave, cell by cell.
  void WriteCells(uint16_t segment, uint16_t offset, std::span<const uint8_t> text, uint8_t attribute);
  // Copies `count` cells within `segment` one cell (both its bytes) at a
  // time: forwards from the first cells of the two runs, or backwards from
  // their last ones.  Offsets wrap within the segment, as for WriteCell.
  void MoveCells(uint16_t segment, uint16_t source, uint16_t destination, uint16_t count, bool backwards);
  // `length` bytes from segment:offset, or an empty view when they do not
  // all lie inside the buffer.
  std::span<const uint8_t> View(uint16_t segment, uint16_t offset, std::size_t length) const;
  // True when segment:offset falls inside the buffer.
  static bool Contains(uint16_t segment, uint16_t offset);
  // Index in the buffer of segment:offset (which must lie inside it).
  static std::size_t IndexOf(uint16_t segment, uint16_t offset) { return Linear(segment, offset) - kBaseAddress; }

  static constexpr std::size_t kBlockSize = 32;
  // The count of changing writes so far (0 before the first); a stamp.
  uint64_t change_count() const { return change_count_; }
  // Whether any byte from `index` to `index + length` (indices in the
  // buffer) changed after the count was `stamp`.
  // Inline: a painter asks this for every row it might paint.
  // The count of the last change in each block (block b holds the bytes
  // from b * kBlockSize on), for a painter that walks many blocks.
  std::span<const uint64_t> BlockStamps() const { return block_stamps_; }
  bool ChangedSince(std::size_t index, std::size_t length, uint64_t stamp) const {
    if (length == 0 || index >= kSize || stamp >= change_count_) return false;
    const std::size_t last = (index + length - 1 < kSize ? index + length - 1 : kSize - 1) / kBlockSize;
    for (std::size_t block = index / kBlockSize; block <= last; ++block)
      if (block_stamps_[block] > stamp) return true;
    return false;
  }

 private:
  static uint32_t Linear(uint16_t segment, uint16_t offset) {
    return (static_cast<uint32_t>(segment) << 4) + offset;
  }
  // Whether any byte of `text` lies in this buffer (a run read from the
  // screen itself is written cell by cell, as WriteCell would).
  bool Holds(std::span<const uint8_t> text) const;
  // The run `text` from buffer index `first` on, inside the buffer; true when
  // it changed a byte.  Blocks it changed get `stamp`.
  bool WriteEachCell(std::size_t first, std::span<const uint8_t> text, uint8_t attribute, uint64_t stamp);
  // The same for an even `first`, a block at a time.
  bool WriteAlignedCells(std::size_t first, std::span<const uint8_t> text, uint8_t attribute, uint64_t stamp);
  static constexpr std::size_t kCellsPerBlock = kBlockSize / 2;
  // MoveCells one cell after another, through Read and WriteCell.
  void MoveEachCell(uint16_t segment, uint16_t source, uint16_t destination, uint16_t count, bool backwards);
  // Stores `count` characters of `from` with `attribute` as cells at `to`;
  // true when that changed a byte.  StoreBlock stores a whole block's worth
  // at the start of a block.
  static bool StoreCells(uint8_t* to, const uint8_t* from, std::size_t count, uint8_t attribute);
  static bool StoreBlock(uint8_t* to, const uint8_t* from, uint8_t attribute);
  void Put(uint32_t index, uint8_t value) {
    if (bytes_[index] == value) return;
    bytes_[index] = value;
    block_stamps_[index / kBlockSize] = ++change_count_;
  }

  std::array<uint8_t, kSize> bytes_{};
  uint64_t change_count_ = 0;
  std::array<uint64_t, kSize / kBlockSize> block_stamps_{};
};

}  // namespace console
