#include "console/video_memory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace console {
namespace {

TEST(VideoMemoryTest, AddressesOutsideTheBufferNeitherReadNorWrite) {
  VideoMemory memory;
  memory.Write(0xB800, 0, 'a');
  EXPECT_EQ(memory.Read(0xB000, 0x8000), 'a');  // one byte, two names
  struct Case {
    uint16_t segment, offset;
    bool inside;
  };
  for (const Case c : {Case{0xB000, 0, true}, Case{0xBFFF, 0xF, true}, Case{0xAFFF, 0xF, false},
                       Case{0xB800, 0x8000, false}, Case{0xFFFF, 0xFFFF, false}, Case{0, 0, false}}) {
    EXPECT_EQ(VideoMemory::Contains(c.segment, c.offset), c.inside) << c.segment << ":" << c.offset;
    memory.Write(c.segment, c.offset, 0x5A);
    EXPECT_EQ(memory.Read(c.segment, c.offset), c.inside ? 0x5A : 0) << c.segment << ":" << c.offset;
  }
}

TEST(VideoMemoryTest, CellOffsetsWrapWithinTheirSegment) {
  VideoMemory memory;
  // The attribute of a cell at offset FFFF lands at offset 0, as a 16-bit
  // offset wraps.
  memory.WriteCell(0xB000, 0xFFFF, 'c', 0x1F);
  EXPECT_EQ(memory.Read(0xB000, 0xFFFF), 'c');
  EXPECT_EQ(memory.Read(0xB000, 0), 0x1F);
  memory.WriteCell(0xB800, 10, 'd', 0x70);
  EXPECT_EQ(memory.Read(0xB800, 10), 'd');
  EXPECT_EQ(memory.Read(0xB800, 11), 0x70);
  // Past the buffer's end nothing is written.
  memory.WriteCell(0xBFFF, 0x0F, 'e', 0x2E);
  EXPECT_EQ(memory.Read(0xBFFF, 0x0F), 'e');
  EXPECT_EQ(memory.Read(0xB000, 0x10), 0);
}

TEST(VideoMemoryTest, ViewsAreWhollyInsideOrEmpty) {
  VideoMemory memory;
  memory.Write(0xB800, 2, 'x');
  const auto page = memory.View(0xB800, 0, 4000);
  ASSERT_EQ(page.size(), 4000u);
  EXPECT_EQ(page[2], 'x');
  EXPECT_EQ(memory.View(0xB800, 0x7FFF, 2).size(), 0u);  // runs past the end
  EXPECT_EQ(memory.View(0xB800, 0x7FFF, 1).size(), 1u);
  EXPECT_EQ(memory.View(0xA000, 0, 16).size(), 0u);
}

// A run of cells leaves every byte as WriteCell would, cell by cell,
// inside the buffer, across its end and where the offset wraps; the blocks
// it wrote are marked as written since, the others not.
TEST(VideoMemoryTest, WriteCellsLeavesWhatWriteCellLeavesAndMarksItsBlocks) {
  struct Case {
    uint16_t segment, offset;
    std::size_t cells;
  };
  const Case cases[] = {
      {0xB800, 0, 80},  {0xB800, 0x0F9E, 3}, {0xB800, 0x7FF0, 20}, {0xB000, 0xFFF8, 8},
      {0xBF00, 0xFFF0, 16}, {0xAFFF, 0x000A, 4}, {0xB800, 0x100, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.segment) + ":" + std::to_string(c.offset) + " x" + std::to_string(c.cells));
    VideoMemory run;
    VideoMemory cells;
    std::vector<uint8_t> text;
    for (std::size_t i = 0; i < c.cells; ++i) text.push_back(static_cast<uint8_t>('A' + i % 26));
    const uint64_t before = run.change_count();
    run.WriteCells(c.segment, c.offset, text, 0x1E);
    for (std::size_t i = 0; i < c.cells; ++i)
      cells.WriteCell(c.segment, static_cast<uint16_t>(c.offset + 2 * i), text[i], 0x1E);
    const std::span<const uint8_t> a = run.View(0xB000, 0, VideoMemory::kSize);
    const std::span<const uint8_t> b = cells.View(0xB000, 0, VideoMemory::kSize);
    ASSERT_EQ(a.size(), b.size());
    EXPECT_TRUE(std::equal(a.begin(), a.end(), b.begin()));
    for (std::size_t index = 0; index < VideoMemory::kSize; index += VideoMemory::kBlockSize) {
      bool written = false;
      for (std::size_t k = index; k < index + VideoMemory::kBlockSize; ++k) written = written || a[k] != 0;
      EXPECT_EQ(run.ChangedSince(index, VideoMemory::kBlockSize, before), written) << index;
    }
  }
}

// Writing what a byte holds already changes nothing; any other value does,
// whichever way it is written.
TEST(VideoMemoryTest, OnlyWritesThatChangeABytePassTheStamp) {
  VideoMemory memory;
  const std::vector<uint8_t> text = {'a', 'b', 'c'};
  memory.WriteCells(0xB800, 0x40, text, 7);
  memory.Write(0xB800, 0x10, 'x');
  const uint64_t stamp = memory.change_count();
  const std::size_t cells = VideoMemory::IndexOf(0xB800, 0x40);
  const std::size_t byte = VideoMemory::IndexOf(0xB800, 0x10);
  memory.WriteCells(0xB800, 0x40, text, 7);
  memory.WriteCell(0xB800, 0x42, 'b', 7);
  memory.Write(0xB800, 0x10, 'x');
  EXPECT_EQ(memory.change_count(), stamp);
  EXPECT_FALSE(memory.ChangedSince(cells, 6, stamp));
  EXPECT_FALSE(memory.ChangedSince(byte, 1, stamp));
  memory.WriteCell(0xB800, 0x44, 'c', 0x70);  // the attribute alone
  EXPECT_TRUE(memory.ChangedSince(cells, 6, stamp));
  EXPECT_FALSE(memory.ChangedSince(byte, 1, stamp));
  const uint64_t later = memory.change_count();
  memory.Write(0xB800, 0x10, 'y');
  EXPECT_TRUE(memory.ChangedSince(byte, 1, later));
  EXPECT_FALSE(memory.ChangedSince(cells, 6, later));
}

}  // namespace
}  // namespace console
