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

// A run over cells that already hold something: every byte ends as WriteCell
// would leave it, cell by cell, and exactly the blocks whose bytes changed
// are marked, whether the run covers whole blocks or parts of them, starts
// mid-block, crosses a row end, ends at the last cell of the page or of the
// buffer, starts at an odd offset or changes only an attribute.
TEST(VideoMemoryTest, WriteCellsMarksExactlyTheBlocksItChanged) {
  constexpr uint16_t kPlainAttribute = 7;
  constexpr std::size_t kOtherAttributeCell = 100;  // offset 200, in the block from 192
  const auto fill = [](VideoMemory& memory) {
    for (uint32_t cell = 0; cell < VideoMemory::kSize / 2; ++cell) {
      const auto character = static_cast<uint8_t>('A' + cell * 7 % 26);
      const uint8_t attribute = cell == kOtherAttributeCell + 0x4000 ? 0x1F : kPlainAttribute;
      memory.WriteCell(0xB000, static_cast<uint16_t>(2 * cell), character, attribute);
    }
  };
  struct Case {
    const char* what;
    uint16_t segment, offset;
    std::size_t cells;
    uint8_t attribute;
    std::vector<std::size_t> changed_cells;  // cells of the run given another character
  };
  const Case cases[] = {
      {"a row as it stands", 0xB800, 0, 80, 7, {}},
      {"the last cell of a row", 0xB800, 0, 80, 7, {79}},
      {"a whole block's attributes", 0xB800, 0x20, 16, 0x70, {}},
      {"the first cell, from mid-block", 0xB800, 160 * 3 + 10, 30, 7, {0}},
      {"the last cell, in a part block", 0xB800, 160 * 3 + 10, 30, 7, {29}},
      {"cells either side of a row end", 0xB800, 2 * 41, 80, 7, {38, 39, 40}},
      {"one cell's attribute in a whole block", 0xB800, 192, 32, 7, {}},
      {"the last cell of the page", 0xB800, 3998, 1, 7, {0}},
      {"the last block of the buffer", 0xB800, 0x7FE0, 16, 7, {15}},
      {"the last cell of the buffer", 0xBFFF, 0x000E, 1, 0x4E, {}},
      {"an odd offset", 0xB800, 0x21, 20, 7, {0, 15}},
      {"from the buffer round to below it", 0xA800, 0xFFF0, 16, 0x1E, {}},
      {"a long run, every cell new", 0xB800, 0x100, 300, 0x1E, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    VideoMemory run;
    VideoMemory cells;
    fill(run);
    fill(cells);
    std::vector<uint8_t> text;
    for (std::size_t i = 0; i < c.cells; ++i) text.push_back(run.Read(c.segment, static_cast<uint16_t>(c.offset + 2 * i)));
    for (const std::size_t i : c.changed_cells) text[i] = static_cast<uint8_t>(text[i] == '*' ? '#' : '*');
    const std::vector<uint8_t> before(run.View(0xB000, 0, VideoMemory::kSize).begin(),
                                      run.View(0xB000, 0, VideoMemory::kSize).end());
    const uint64_t stamp = run.change_count();
    run.WriteCells(c.segment, c.offset, text, c.attribute);
    for (std::size_t i = 0; i < c.cells; ++i)
      cells.WriteCell(c.segment, static_cast<uint16_t>(c.offset + 2 * i), text[i], c.attribute);
    const std::span<const uint8_t> after = run.View(0xB000, 0, VideoMemory::kSize);
    const std::span<const uint8_t> expected = cells.View(0xB000, 0, VideoMemory::kSize);
    ASSERT_TRUE(std::equal(after.begin(), after.end(), expected.begin()));
    bool any = false;
    for (std::size_t index = 0; index < VideoMemory::kSize; index += VideoMemory::kBlockSize) {
      const bool differs = !std::equal(before.begin() + static_cast<std::ptrdiff_t>(index),
                                       before.begin() + static_cast<std::ptrdiff_t>(index + VideoMemory::kBlockSize),
                                       after.begin() + static_cast<std::ptrdiff_t>(index));
      any = any || differs;
      EXPECT_EQ(run.ChangedSince(index, VideoMemory::kBlockSize, stamp), differs) << "block at " << index;
    }
    EXPECT_EQ(run.change_count() > stamp, any);
  }
}

// A run read out of the buffer itself, laid over where it came from, leaves
// what writing it cell by cell leaves: each cell reads what the ones before
// it wrote, also within one block.
TEST(VideoMemoryTest, WriteCellsFromTheBufferItselfGoesCellByCell) {
  VideoMemory run;
  VideoMemory cells;
  for (uint16_t i = 0; i < 64; ++i) {
    run.Write(0xB800, i, static_cast<uint8_t>('a' + i % 26));
    cells.Write(0xB800, i, static_cast<uint8_t>('a' + i % 26));
  }
  run.WriteCells(0xB800, 0, run.View(0xB800, 2, 40), 0x17);
  const std::span<const uint8_t> source = cells.View(0xB800, 2, 40);
  for (std::size_t i = 0; i < source.size(); ++i)
    cells.WriteCell(0xB800, static_cast<uint16_t>(2 * i), source[i], 0x17);
  const std::span<const uint8_t> a = run.View(0xB800, 0, 200);
  const std::span<const uint8_t> b = cells.View(0xB800, 0, 200);
  EXPECT_TRUE(std::equal(a.begin(), a.end(), b.begin()));
}

// Moving cells leaves what reading and writing one cell after another
// leaves (runs that repeat cells where they overlap included), and marks
// exactly the blocks whose bytes changed.
TEST(VideoMemoryTest, MoveCellsLeavesWhatCellByCellLeavesAndMarksWhatChanged) {
  const auto fill = [](VideoMemory& memory) {
    for (uint32_t index = 0; index < VideoMemory::kSize; ++index) {
      // Blanks from B800:0400 to B800:0600, so that a move there changes nothing.
      const bool blank = index >= 0x8400 && index < 0x8600;
      const auto pattern = static_cast<uint8_t>(index * 13 + index / 256);
      memory.Write(0xB000, static_cast<uint16_t>(index), blank ? (index % 2 == 0 ? ' ' : 7) : pattern);
    }
  };
  struct Case {
    const char* what;
    uint16_t segment, source, destination, count;
    bool backwards;
  };
  const Case cases[] = {
      {"towards the start by one cell, forwards", 0xB800, 0x0A02, 0x0A00, 60, false},
      {"towards the end by one cell, backwards", 0xB800, 0x0A00, 0x0A02, 59, true},
      {"towards the end, forwards: repeats cells", 0xB800, 0x0A00, 0x0A06, 40, false},
      {"towards the start, backwards: repeats cells", 0xB800, 0x0A06, 0x0A00, 40, true},
      {"apart, forwards", 0xB800, 0x0100, 0x0300, 70, false},
      {"apart, backwards", 0xB800, 0x0300, 0x0100, 70, true},
      {"by an odd number of bytes", 0xB800, 0x0A01, 0x0A00, 33, false},
      {"by an odd number of bytes, backwards", 0xB800, 0x0A00, 0x0A03, 33, true},
      {"onto itself", 0xB800, 0x0A00, 0x0A00, 20, false},
      {"within blanks", 0xB800, 0x0402, 0x0400, 200, false},
      {"to the last cell of the buffer", 0xB800, 0x7F00, 0x7FE0, 16, false},
      {"past the buffer's end", 0xB800, 0x7F00, 0x7FF0, 16, true},
      {"where the offset wraps", 0xB000, 0xFFF0, 0x0010, 16, false},
      {"from where the offset wraps, backwards", 0xB000, 0x0008, 0xFFF8, 12, true},
      {"from the buffer round to below it", 0xA800, 0xFFF0, 0xFF00, 16, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    VideoMemory moved;
    VideoMemory cells;
    fill(moved);
    fill(cells);
    const std::span<const uint8_t> view = moved.View(0xB000, 0, VideoMemory::kSize);
    const std::vector<uint8_t> before(view.begin(), view.end());
    const uint64_t stamp = moved.change_count();
    moved.MoveCells(c.segment, c.source, c.destination, c.count, c.backwards);
    for (uint16_t done = 0; done < c.count; ++done) {
      const auto cell = static_cast<uint16_t>(2 * (c.backwards ? c.count - 1 - done : done));
      const auto from = static_cast<uint16_t>(c.source + cell);
      const uint8_t character = cells.Read(c.segment, from);
      const uint8_t attribute = cells.Read(c.segment, static_cast<uint16_t>(from + 1));
      cells.WriteCell(c.segment, static_cast<uint16_t>(c.destination + cell), character, attribute);
    }
    const std::span<const uint8_t> expected = cells.View(0xB000, 0, VideoMemory::kSize);
    ASSERT_TRUE(std::equal(view.begin(), view.end(), expected.begin()));
    bool any = false;
    for (std::size_t index = 0; index < VideoMemory::kSize; index += VideoMemory::kBlockSize) {
      const bool differs = !std::equal(before.begin() + static_cast<std::ptrdiff_t>(index),
                                       before.begin() + static_cast<std::ptrdiff_t>(index + VideoMemory::kBlockSize),
                                       view.begin() + static_cast<std::ptrdiff_t>(index));
      any = any || differs;
      EXPECT_EQ(moved.ChangedSince(index, VideoMemory::kBlockSize, stamp), differs) << "block at " << index;
    }
    EXPECT_EQ(moved.change_count() > stamp, any);
  }
}

}  // namespace
}  // namespace console
