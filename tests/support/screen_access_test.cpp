/*
 * Runs the screen routines on an emulated machine and checks the outcome from outside, through the
 * machine's video memory and its counts of port reads and interrupt disables. For detection, a
 * machine is built from an adapter model, DetectAdapter is called, and the class, segment and port
 * it leaves in the object are compared. The read, write, fill and move tests pass segment and port
 * as arguments and need no detection first. They share a fixture whose colour page starts with
 * known bytes, so that a slip in an offset shows up as a wrong value.
 */
#include "support/screen_access.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "console/headless_host.h"
#include "console/pc.h"

namespace {

using console::AdapterModel;
using support::ScreenAccess;

constexpr uint16_t kColour = 0xB800;
constexpr uint16_t kMono = 0xB000;

// The result becomes part of the test's name, so within one suite the names must differ and hold
// only letters, digits and underscores.
template <typename Case>
std::string CaseName(const ::testing::TestParamInfo<Case>& case_info) {
  return case_info.param.name;
}

// The expected class stands apart from the model because a modified model can end up elsewhere:
// the one built from class 6 with a flipping status bit must give class 2.
struct DetectCase {
  std::string name;
  AdapterModel model;
  uint16_t adapter_class;
  uint16_t video_segment;
  // Nonzero only in the two cases that end as class 3.
  uint16_t snow_port;
};

// Whatever the callback leaves alone keeps its value from the model of base_class. As a plain
// function pointer, the parameter accepts only lambdas that capture nothing.
AdapterModel Modified(int base_class, void (*change)(AdapterModel&)) {
  AdapterModel model = AdapterModel::ForClass(base_class);
  change(model);
  return model;
}

std::vector<DetectCase> DetectCases() {
  // The first eleven rows take the models for classes 1 to 11 unchanged and expect the same number
  // back; the rest alter a model to reach one branch or limit.
  std::vector<DetectCase> cases = {
      {"Mda", AdapterModel::ForClass(1), 1, kMono, 0},
      {"Hercules", AdapterModel::ForClass(2), 2, kMono, 0},
      {"Cga", AdapterModel::ForClass(3), 3, kColour, 0x3DA},
      {"EgaMono", AdapterModel::ForClass(4), 4, kMono, 0},
      {"EgaColour", AdapterModel::ForClass(5), 5, kColour, 0},
      {"VgaOnMonoCrtc", AdapterModel::ForClass(6), 6, kMono, 0},
      {"VgaColour", AdapterModel::ForClass(7), 7, kColour, 0},
      {"McgaMono", AdapterModel::ForClass(8), 8, kColour, 0},
      {"McgaOther", AdapterModel::ForClass(9), 9, kColour, 0},
      {"EgaColourBothSwitches", AdapterModel::ForClass(10), 10, kColour, 0},
      {"VgaMonoOnColourCrtc", AdapterModel::ForClass(11), 11, kColour, 0},
      // The Hercules retrace wins before any BIOS service is asked: with the
      // VGA services present the answer would otherwise be class 6.
      {"HerculesBeforeVgaProbe", Modified(6, [](AdapterModel& m) { m.mono_status_flip_every = 100; }), 2, kMono, 0},
      // Bit 7 changes on the 32768th re-read: still a Hercules card.
      {"HerculesLastRead", Modified(1, [](AdapterModel& m) { m.mono_status_flip_every = 32769; }), 2, kMono, 0},
      // One read later is past the limit: a plain monochrome adapter.
      {"HerculesPastLimit", Modified(1, [](AdapterModel& m) { m.mono_status_flip_every = 32770; }), 1, kMono, 0},
      {"VgaMonoCodeOnMonoCrtc", Modified(11, [](AdapterModel& m) { m.crtc_port_low = 0xB4; }), 6, kMono, 0},
      // EGA with both switch bits and a monochrome answer falls through to the
      // CRTC test, then to the display combination test.
      {"EgaBothSwitchesMonoOnMonoCrtc",
       Modified(4, [](AdapterModel& m) { m.ega_switches = 0x06; }), 1, kMono, 0},
      {"EgaBothSwitchesMonoOnColourCrtc",
       Modified(10, [](AdapterModel& m) { m.ega_mono = 1; }), 3, kColour, 0x3DA},
      // A display combination code that names no VGA lets the EGA answer decide.
      {"UnknownDisplayCodeThenEga", Modified(5, [](AdapterModel& m) {
         m.has_display_combination = true;
         m.display_code = 0x0B;
       }), 5, kColour, 0},
  };
  return cases;
}

// GoogleTest finds this overload through the argument's namespace; without it a failure would show
// the parameter as raw bytes.
void PrintTo(const DetectCase& c, std::ostream* os) { *os << c.name; }

class DetectAdapterTest : public ::testing::TestWithParam<DetectCase> {};

TEST_P(DetectAdapterTest, SetsTheSharedValues) {
  console::HeadlessHost host;
  console::Pc pc(host, ".", GetParam().model);
  ScreenAccess screen(pc);
  // Zero before the call shows that the values checked below come from DetectAdapter and not from
  // the constructor.
  EXPECT_EQ(screen.VideoSegment(), 0);
  EXPECT_EQ(screen.AdapterClass(), 0);
  screen.DetectAdapter();
  EXPECT_EQ(screen.AdapterClass(), GetParam().adapter_class);
  EXPECT_EQ(screen.VideoSegment(), GetParam().video_segment);
  EXPECT_EQ(screen.SnowPort(), GetParam().snow_port);
}

TEST_P(DetectAdapterTest, SecondCallProbesNothing) {
  console::HeadlessHost host;
  console::Pc pc(host, ".", GetParam().model);
  ScreenAccess screen(pc);
  screen.DetectAdapter();
  // The counters keep running for the life of the machine, so they are noted after the first call;
  // equal values later mean that the second call read neither status port.
  const uint64_t mono_reads = pc.bios().port_reads(0x3BA);
  const uint64_t colour_reads = pc.bios().port_reads(0x3DA);
  screen.DetectAdapter();
  EXPECT_EQ(pc.bios().port_reads(0x3BA), mono_reads);
  EXPECT_EQ(pc.bios().port_reads(0x3DA), colour_reads);
  EXPECT_EQ(screen.AdapterClass(), GetParam().adapter_class);
  EXPECT_EQ(screen.VideoSegment(), GetParam().video_segment);
  EXPECT_EQ(screen.SnowPort(), GetParam().snow_port);
}

INSTANTIATE_TEST_SUITE_P(Adapters, DetectAdapterTest, ::testing::ValuesIn(DetectCases()), CaseName<DetectCase>);

TEST(DetectAdapter, SteadyMonoStatusIsReadOncePlus32768Times) {
  console::HeadlessHost host;
  console::Pc pc(host, ".", AdapterModel::ForClass(1));
  ScreenAccess screen(pc);
  screen.DetectAdapter();
  // One read gives the reference value and 0x8000 re-reads look for a change, 32769 in all. This
  // is why a flip on read 32769 still counts as Hercules and one on read 32770 does not.
  EXPECT_EQ(pc.bios().port_reads(0x3BA), 1u + 0x8000u);
}

TEST(DetectAdapter, ColourCrtcNeverReadsTheMonoStatusPort) {
  console::HeadlessHost host;
  console::Pc pc(host, ".", AdapterModel::ForClass(3));
  ScreenAccess screen(pc);
  screen.DetectAdapter();
  EXPECT_EQ(pc.bios().port_reads(0x3BA), 0u);
}

// A machine with one test page of known bytes.
class ScreenAccessTest : public ::testing::Test {
 protected:
  ScreenAccessTest() : pc_(host_, ".", AdapterModel::ForClass(3)), screen_(pc_) {
    // Offset n holds 0x40 + n, up to 0x7F at offset 63, so all 64 bytes differ and a value read
    // back tells where it came from.
    for (uint16_t offset = 0; offset < 64; ++offset)
      pc_.video().Write(kColour, offset, static_cast<uint8_t>(0x40 + offset));
  }
  // Reads video memory directly, so that a fault in the ScreenAccess readers can't hide one in its
  // writers.
  std::vector<uint8_t> Bytes(uint16_t from, uint16_t count) const {
    std::vector<uint8_t> bytes;
    for (uint16_t i = 0; i < count; ++i) bytes.push_back(pc_.video().Read(kColour, static_cast<uint16_t>(from + i)));
    return bytes;
  }
  // Joins two bytes with the lower address in the low half: offset 4 of the fresh page gives
  // 0x4544.
  uint16_t CellAt(uint16_t offset) const {
    return static_cast<uint16_t>(pc_.video().Read(kColour, offset) |
                                 (pc_.video().Read(kColour, static_cast<uint16_t>(offset + 1)) << 8));
  }

  // The order of these three matters: members are constructed as declared, pc_ takes host_, and
  // screen_ takes pc_.
  console::HeadlessHost host_;
  console::Pc pc_;
  ScreenAccess screen_;
};

TEST_F(ScreenAccessTest, ByteAndCellAccessesStepThePlace) {
  // The routines take the offset by reference and move it on, by one for a byte and by two for a
  // cell, so consecutive calls continue where the last one stopped.
  uint16_t offset = 4;
  EXPECT_EQ(screen_.ReadScreenByte(0, kColour, offset), 0x44);
  EXPECT_EQ(offset, 5);
  EXPECT_EQ(screen_.ReadScreenCell(0, kColour, offset), 0x4645);  // character low, attribute high
  EXPECT_EQ(offset, 7);

  offset = 10;
  screen_.WriteScreenByte(0, kColour, offset, 0x01);  // character byte
  screen_.WriteScreenByte(0, kColour, offset, 0x02);  // attribute byte
  EXPECT_EQ(offset, 12);
  screen_.WriteScreenCell(0, kColour, offset, 0x0A0B);
  EXPECT_EQ(offset, 14);
  // The range starts one byte before the writes and ends one byte after them; 0x49 and 0x4E are
  // the page's own bytes and show that nothing spilled over.
  EXPECT_EQ(Bytes(9, 6), (std::vector<uint8_t>{0x49, 0x01, 0x02, 0x0B, 0x0A, 0x4E}));
}

TEST_F(ScreenAccessTest, PlaceWrapsAtSixteenBits) {
  // The monochrome segment serves here because B000:FFFF still lies inside the buffer, while the
  // colour segment leaves it at offset 0x8000. The cell's low byte goes to 0xFFFF and its high
  // byte to 0x0000 of the same segment, and 0xFFFF + 2 leaves 1 in sixteen bits.
  uint16_t offset = 0xFFFF;
  screen_.WriteScreenCell(0, kMono, offset, 0x1234);
  EXPECT_EQ(offset, 1);
  EXPECT_EQ(pc_.video().Read(kMono, 0xFFFF), 0x34);
  EXPECT_EQ(pc_.video().Read(kMono, 0x0000), 0x12);
  offset = 0xFFFF;
  EXPECT_EQ(screen_.ReadScreenByte(0, kMono, offset), 0x34);
  EXPECT_EQ(offset, 0);
}

TEST_F(ScreenAccessTest, PlacesOutsideTheBufferReadZeroAndAreNotWritten) {
  // B800:8000 is the first byte after the buffer.
  uint16_t offset = 0x8000;
  screen_.WriteScreenCell(0, kColour, offset, 0x7777);
  offset = 0x8000;
  EXPECT_EQ(screen_.ReadScreenCell(0, kColour, offset), 0);
  // Had the write wrapped round at 32 KB, offset 0x8000 would have landed on offset 0 and put 0x77
  // here.
  EXPECT_EQ(Bytes(0, 4), (std::vector<uint8_t>{0x40, 0x41, 0x42, 0x43}));
}

TEST_F(ScreenAccessTest, FillWritesCountCells) {
  // The count is in cells but the offset in bytes: three cells from offset 4 cover bytes 4 to 9,
  // and the two bytes on either side must stay.
  screen_.FillScreenCells(0, kColour, 4, 3, 0x0720);
  EXPECT_EQ(Bytes(2, 10), (std::vector<uint8_t>{0x42, 0x43, 0x20, 0x07, 0x20, 0x07, 0x20, 0x07, 0x4A, 0x4B}));
}

TEST_F(ScreenAccessTest, CountZeroLeavesTheBufferAlone) {
  const std::vector<uint8_t> before = Bytes(0, 64);
  // Zero must mean no cells at all on both the untimed and the timed path; a loop that counted
  // down before testing would run through 65536 cells.
  for (const uint16_t port : {uint16_t{0}, uint16_t{0x3DA}}) {
    screen_.FillScreenCells(port, kColour, 8, 0, 0x0720);
    screen_.MoveScreenCells(port, kColour, 8, 10, 0, false);
    screen_.MoveScreenCells(port, kColour, 8, 10, 0, true);
  }
  EXPECT_EQ(Bytes(0, 64), before);
  EXPECT_EQ(pc_.bios().interrupt_disables(), 0u);
}

// Source and destination are byte offsets of the lowest cell of each run, whichever the direction,
// while count is in cells. Offsets 4 and 6 with count 4 thus copy cells 2 to 5 onto cells 3 to 6.
struct MoveCase {
  std::string name;
  uint16_t source;
  uint16_t destination;
  uint16_t count;
  // Decides whether an overlapping run survives. Going forwards from offset 4 to 6, cell 3
  // receives cell 2 before it has been read itself, and the next step passes that copy on to cell
  // 4; starting at the last cell avoids this.
  bool backwards;
  // Cells (by index from 0) expected afterwards, as indices of the cells whose
  // original content they hold.
  std::vector<int> cells_from;
};

void PrintTo(const MoveCase& c, std::ostream* os) { *os << c.name; }

// WithParamInterface adds only the parameter; TestWithParam would bring in a second Test base
// beside the fixture's.
class MoveTest : public ScreenAccessTest, public ::testing::WithParamInterface<MoveCase> {};

TEST_P(MoveTest, CopiesCellByCellInTheGivenDirection) {
  std::vector<uint16_t> original;
  for (uint16_t cell = 0; cell < 10; ++cell) original.push_back(CellAt(static_cast<uint16_t>(2 * cell)));
  for (const uint16_t port : {uint16_t{0}, uint16_t{0x3DA}}) {
    for (uint16_t cell = 0; cell < 10; ++cell) {
      uint16_t offset = static_cast<uint16_t>(2 * cell);
      // The move runs once for each port on the same buffer, so the ten cells are restored first.
      // The write steps its offset, hence a fresh one for each cell.
      screen_.WriteScreenCell(0, kColour, offset, original[cell]);
    }
    const MoveCase& move = GetParam();
    screen_.MoveScreenCells(port, kColour, move.source, move.destination, move.count, move.backwards);
    // Only as many cells as the case lists are compared, and its indices must stay below the ten
    // saved cells.
    for (std::size_t cell = 0; cell < move.cells_from.size(); ++cell)
      EXPECT_EQ(CellAt(static_cast<uint16_t>(2 * cell)), original[static_cast<std::size_t>(move.cells_from[cell])])
          << "cell " << cell << " port " << port;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Moves, MoveTest,
    ::testing::Values(
        // Run of cells 2..5 one cell on: intact, cell 6 overwritten, cell 2 kept.
        MoveCase{"BackwardByOneCell", 4, 6, 4, true, {0, 1, 2, 2, 3, 4, 5, 7}},
        MoveCase{"BackwardSingleCell", 4, 6, 1, true, {0, 1, 2, 2, 4}},
        // The same overlap copied from the front repeats the first cell.
        MoveCase{"ForwardOntoLaterPlaceSmears", 4, 6, 4, false, {0, 1, 2, 2, 2, 2, 2, 7}},
        // Towards the start, forwards: intact, the last source cell is kept.
        MoveCase{"ForwardByOneCellTowardsStart", 6, 4, 4, false, {0, 1, 3, 4, 5, 6, 6, 7}},
        MoveCase{"DisjointRun", 0, 12, 3, false, {0, 1, 2, 3, 4, 5, 0, 1, 2, 9}}),
    CaseName<MoveCase>);

struct TimingCase {
  std::string name;
  uint16_t port;
  bool timed;
};

void PrintTo(const TimingCase& c, std::ostream* os) { *os << c.name; }

class TimingTest : public ScreenAccessTest, public ::testing::WithParamInterface<TimingCase> {};

// The low byte of the port alone switches the timing on: 0x0300 and 0xFF00 count as off, 0x0001 as
// on. Reads are counted at 0x3DA even for port 0x0001, so the status port that is polled does not
// depend on the value passed.
TEST_P(TimingTest, EachAccessWaitsForARetraceOnlyWhenTheLowByteIsSet) {
  const uint16_t port = GetParam().port;
  const bool timed = GetParam().timed;
  struct Operation {
    const char* name;
    // The number of separate hold-offs expected: one for a byte or a whole cell, and one for each
    // cell of a fill or move.
    uint64_t accesses;
    void (*run)(ScreenAccess&, uint16_t);
  };
  const Operation operations[] = {
      {"ReadByte", 1, [](ScreenAccess& s, uint16_t p) { uint16_t o = 0; s.ReadScreenByte(p, kColour, o); }},
      {"ReadCell", 1, [](ScreenAccess& s, uint16_t p) { uint16_t o = 0; s.ReadScreenCell(p, kColour, o); }},
      {"WriteByte", 1, [](ScreenAccess& s, uint16_t p) { uint16_t o = 0; s.WriteScreenByte(p, kColour, o, 1); }},
      {"WriteCell", 1, [](ScreenAccess& s, uint16_t p) { uint16_t o = 0; s.WriteScreenCell(p, kColour, o, 1); }},
      {"Fill", 5, [](ScreenAccess& s, uint16_t p) { s.FillScreenCells(p, kColour, 0, 5, 0x0720); }},
      {"MoveForward", 4, [](ScreenAccess& s, uint16_t p) { s.MoveScreenCells(p, kColour, 2, 0, 4, false); }},
      {"MoveBackward", 3, [](ScreenAccess& s, uint16_t p) { s.MoveScreenCells(p, kColour, 0, 2, 3, true); }},
  };
  for (const Operation& operation : operations) {
    // The fixture's machine serves all the operations in turn, so only the growth of its counters
    // belongs to this one.
    const uint64_t disables = pc_.bios().interrupt_disables();
    const uint64_t reads = pc_.bios().port_reads(0x3DA);
    operation.run(screen_, port);
    const uint64_t new_disables = pc_.bios().interrupt_disables() - disables;
    const uint64_t new_reads = pc_.bios().port_reads(0x3DA) - reads;
    if (timed) {
      // One hold-off per single access, and each needs at least one read of
      // the status port to see the retrace end and one to see the next begin.
      EXPECT_EQ(new_disables, operation.accesses) << operation.name;
      EXPECT_GE(new_reads, 2 * operation.accesses) << operation.name;
    } else {
      EXPECT_EQ(new_disables, 0u) << operation.name;
      EXPECT_EQ(new_reads, 0u) << operation.name;
    }
    // Holds for untimed operations too: whatever was disabled on the way must be enabled again on
    // return.
    EXPECT_TRUE(pc_.bios().interrupts_enabled()) << operation.name;
  }
}

INSTANTIATE_TEST_SUITE_P(Ports, TimingTest,
                         ::testing::Values(TimingCase{"Zero", 0x0000, false}, TimingCase{"HighByteOnly", 0x0300, false},
                                           TimingCase{"AllHighBits", 0xFF00, false},
                                           TimingCase{"ColourStatus", 0x3DA, true},
                                           TimingCase{"LowByteOnly", 0x0001, true}),
                         CaseName<TimingCase>);

}  // namespace
