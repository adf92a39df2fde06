#include "console/video_memory.h"

#include <algorithm>
#include <cstring>
#include <functional>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

void VideoMemory::WriteCells(uint16_t segment, uint16_t offset, std::span<const uint8_t> text, uint8_t attribute) {
  if (text.empty()) return;
  const uint32_t linear = Linear(segment, offset);
  const std::size_t bytes = text.size() * 2;
  // Offsets wrap within their segment, so a run that would pass the
  // segment's end, or that does not lie inside the buffer, goes cell by cell.
  if (linear < kBaseAddress || linear - kBaseAddress + bytes > kSize || offset + bytes > 0x10000) {
    for (std::size_t i = 0; i < text.size(); ++i)
      WriteCell(segment, static_cast<uint16_t>(offset + 2 * i), text[i], attribute);
    return;
  }
  const std::size_t first = linear - kBaseAddress;
  // One count for the run: each block in which it changed something gets it.
  const uint64_t stamp = change_count_ + 1;
  const bool changed = (first % 2 == 0 && !Holds(text)) ? WriteAlignedCells(first, text, attribute, stamp)
                                                        : WriteEachCell(first, text, attribute, stamp);
  if (changed) change_count_ = stamp;
}

bool VideoMemory::Holds(std::span<const uint8_t> text) const {
  const std::less<const uint8_t*> before;
  return !before(text.data() + text.size() - 1, bytes_.data()) && before(text.data(), bytes_.data() + kSize);
}

bool VideoMemory::WriteEachCell(std::size_t first, std::span<const uint8_t> text, uint8_t attribute, uint64_t stamp) {
  bool changed = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const std::size_t at = first + 2 * i;
    if (bytes_[at] == text[i] && bytes_[at + 1] == attribute) continue;
    bytes_[at] = text[i];
    bytes_[at + 1] = attribute;
    block_stamps_[at / kBlockSize] = stamp;
    block_stamps_[(at + 1) / kBlockSize] = stamp;
    changed = true;
  }
  return changed;
}

bool VideoMemory::WriteAlignedCells(std::size_t first, std::span<const uint8_t> text, uint8_t attribute,
                                    uint64_t stamp) {
  // A cell that starts on an even index never straddles two blocks, so the
  // run goes block by block (a part block, whole ones, a part block): each
  // block's part is compared with what is there, and only a block that
  // differs is stamped.
  static_assert(kBlockSize % 2 == 0 && kSize % kBlockSize == 0);
  bool changed = false;
  std::size_t at = first;
  const uint8_t* from = text.data();
  std::size_t left = text.size();
  if (at % kBlockSize != 0) {
    const std::size_t count = std::min(left, (kBlockSize - at % kBlockSize) / 2);
    if (StoreCells(bytes_.data() + at, from, count, attribute)) {
      block_stamps_[at / kBlockSize] = stamp;
      changed = true;
    }
    from += count;
    left -= count;
    at += 2 * count;
  }
  for (; left >= kCellsPerBlock; from += kCellsPerBlock, left -= kCellsPerBlock, at += kBlockSize) {
    if (StoreBlock(bytes_.data() + at, from, attribute)) {
      block_stamps_[at / kBlockSize] = stamp;
      changed = true;
    }
  }
  if (left != 0 && StoreCells(bytes_.data() + at, from, left, attribute)) {
    block_stamps_[at / kBlockSize] = stamp;
    changed = true;
  }
  return changed;
}

bool VideoMemory::StoreCells(uint8_t* to, const uint8_t* from, std::size_t count, uint8_t attribute) {
  unsigned differs = 0;
  for (std::size_t i = 0; i < count; ++i) {
    differs |= static_cast<unsigned>(to[2 * i] ^ from[i]) | static_cast<unsigned>(to[2 * i + 1] ^ attribute);
    to[2 * i] = from[i];
    to[2 * i + 1] = attribute;
  }
  return differs != 0;
}

bool VideoMemory::StoreBlock(uint8_t* to, const uint8_t* from, uint8_t attribute) {
#if defined(__SSE2__)
  // Sixteen characters interleaved with their attribute make the block's two
  // halves; one compare tells whether anything in the block differs.
  static_assert(kBlockSize == 32);
  const __m128i characters = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
  const __m128i attributes = _mm_set1_epi8(static_cast<char>(attribute));
  const __m128i low = _mm_unpacklo_epi8(characters, attributes);
  const __m128i high = _mm_unpackhi_epi8(characters, attributes);
  __m128i* const place = reinterpret_cast<__m128i*>(to);
  const __m128i same = _mm_and_si128(_mm_cmpeq_epi8(low, _mm_loadu_si128(place)),
                                     _mm_cmpeq_epi8(high, _mm_loadu_si128(place + 1)));
  if (_mm_movemask_epi8(same) == 0xFFFF) return false;
  _mm_storeu_si128(place, low);
  _mm_storeu_si128(place + 1, high);
  return true;
#else
  return StoreCells(to, from, kCellsPerBlock, attribute);
#endif
}

void VideoMemory::MoveCells(uint16_t segment, uint16_t source, uint16_t destination, uint16_t count,
                            bool backwards) {
  if (count == 0) return;
  const std::size_t bytes = 2 * std::size_t{count};
  const uint32_t from = Linear(segment, source);
  const uint32_t to = Linear(segment, destination);
  const bool inside = source + bytes <= 0x10000 && destination + bytes <= 0x10000 && from >= kBaseAddress &&
                      to >= kBaseAddress && from - kBaseAddress + bytes <= kSize && to - kBaseAddress + bytes <= kSize;
  // Cell by cell, a run that moves towards the start copied forwards, or one
  // that moves towards the end copied backwards, reads only cells it has not
  // written yet, as does a run onto a place apart from it: what it leaves is
  // then one copy of the bytes as they were.  The other overlaps repeat cells
  // and go cell by cell.
  const bool apart = to + bytes <= from || from + bytes <= to;
  if (!inside || !(apart || (backwards ? to >= from : to <= from))) {
    MoveEachCell(segment, source, destination, count, backwards);
    return;
  }
  if (from == to) return;
  // Block by block of the destination, in the direction of the move, so that
  // each part still reads bytes the move has not written; a part that holds
  // its new bytes already is neither written nor stamped.
  const std::size_t first = to - kBaseAddress;
  const std::size_t end = first + bytes;
  uint8_t* const base = bytes_.data();
  const std::ptrdiff_t shift = static_cast<std::ptrdiff_t>(from) - static_cast<std::ptrdiff_t>(to);
  const uint64_t stamp = change_count_ + 1;
  bool changed = false;
  const auto copy = [&](std::size_t part_start, std::size_t part_end) {
    uint8_t* const place = base + part_start;
    const uint8_t* const origin = place + shift;
    const std::size_t length = part_end - part_start;
    if (std::memcmp(place, origin, length) == 0) return;
    std::memmove(place, origin, length);
    block_stamps_[part_start / kBlockSize] = stamp;
    changed = true;
  };
  if (to < from) {
    for (std::size_t at = first; at < end;) {
      const std::size_t part_end = std::min(end, (at / kBlockSize + 1) * kBlockSize);
      copy(at, part_end);
      at = part_end;
    }
  } else {
    for (std::size_t at = end; at > first;) {
      const std::size_t part_start = std::max(first, (at - 1) / kBlockSize * kBlockSize);
      copy(part_start, at);
      at = part_start;
    }
  }
  if (changed) change_count_ = stamp;
}

void VideoMemory::MoveEachCell(uint16_t segment, uint16_t source, uint16_t destination, uint16_t count,
                               bool backwards) {
  for (uint16_t done = 0; done < count; ++done) {
    const auto cell = static_cast<uint16_t>(2 * (backwards ? count - 1 - done : done));
    const auto from = static_cast<uint16_t>(source + cell);
    const uint8_t character = Read(segment, from);
    const uint8_t attribute = Read(segment, static_cast<uint16_t>(from + 1));
    WriteCell(segment, static_cast<uint16_t>(destination + cell), character, attribute);
  }
}

}  // namespace console
