#include "console/video_memory.h"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace console
