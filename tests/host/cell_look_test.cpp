/*
 * Checks how a PC text attribute byte becomes the colours and effects a terminal cell is painted
 * with. AnsiColour renumbers a single colour, and LookOf turns a whole attribute into a CellLook
 * for one of three colour modes. The looks are tested on chosen attributes first; then all 256 are
 * run through both colour modes to hold ColourPairsNeeded to what LookOf really produces.
 */
#include "host/cell_look.h"

#include <gtest/gtest.h>

#include <set>
#include <utility>

namespace host {
namespace {

// Bits 0 and 2 change places while bit 1 and the brightness bit 3 stay: 9 (1001) becomes 12
// (1100).
TEST(CellLookTest, PcColourNumbersBecomeAnsiOnes) {
  // PC: bit 0 blue, bit 1 green, bit 2 red; ANSI: bit 0 red, bit 2 blue.
  const std::pair<uint8_t, int16_t> cases[] = {{0, 0}, {1, 4},  {2, 2},  {3, 6},   {4, 1},   {5, 5},
                                               {6, 3}, {7, 7},  {8, 8},  {9, 12},  {10, 10}, {11, 14},
                                               {12, 9}, {13, 13}, {14, 11}, {15, 15}};
  for (const auto& [pc, ansi] : cases) EXPECT_EQ(AnsiColour(pc), ansi) << int{pc};
}

TEST(CellLookTest, AttributesPerColourMode) {
  struct Case {
    uint8_t attribute;
    ColourMode mode;
    CellLook look;
  };
  // The low four bits are the foreground, bits 4 to 6 the background and bit 7 blink. So 0x4E is
  // colour 14 on 4, which is 11 on 1 in ANSI numbers. With eight colours brightness turns into
  // bold: 0xCE gives 3 on 1, bold and blinking. Where dropping brightness would make both colours
  // the same, the foreground changes: 0x7F would be 7 on 7 and becomes 0 on 7. Without colours the
  // pair stays 7 on 0, and a light grey background shows as reverse.
  const Case cases[] = {
      // foreground, background, bold, blink, reverse, blank
      {0x07, ColourMode::kSixteen, {7, 0, false, false, false, false}},
      {0x1F, ColourMode::kSixteen, {15, 4, false, false, false, false}},
      {0x4E, ColourMode::kSixteen, {11, 1, false, false, false, false}},
      {0x61, ColourMode::kSixteen, {4, 3, false, false, false, false}},
      {0x08, ColourMode::kSixteen, {8, 0, false, false, false, false}},
      {0x87, ColourMode::kSixteen, {7, 0, false, true, false, false}},
      {0x00, ColourMode::kSixteen, {7, 0, false, false, false, true}},
      {0x77, ColourMode::kSixteen, {0, 7, false, false, false, true}},
      {0x07, ColourMode::kEight, {7, 0, false, false, false, false}},
      {0x1F, ColourMode::kEight, {7, 4, true, false, false, false}},
      {0x08, ColourMode::kEight, {7, 0, true, false, false, false}},  // dark grey: must stay visible
      {0x7F, ColourMode::kEight, {0, 7, true, false, false, false}},
      {0x19, ColourMode::kEight, {7, 4, true, false, false, false}},
      {0x33, ColourMode::kEight, {1, 6, false, false, false, true}},
      {0xCE, ColourMode::kEight, {3, 1, true, true, false, false}},
      {0x07, ColourMode::kNone, {7, 0, false, false, false, false}},
      {0x70, ColourMode::kNone, {7, 0, false, false, true, false}},
      {0x0F, ColourMode::kNone, {7, 0, true, false, false, false}},
      {0x8F, ColourMode::kNone, {7, 0, true, true, false, false}},
      {0x17, ColourMode::kNone, {7, 0, false, false, false, false}},
      {0x71, ColourMode::kNone, {7, 0, false, false, true, false}},
      {0x11, ColourMode::kNone, {7, 0, false, false, false, true}},
  };
  for (const Case& c : cases) {
    const CellLook look = LookOf(c.attribute, c.mode);
    EXPECT_EQ(look, c.look) << "attribute " << int{c.attribute} << " mode " << static_cast<int>(c.mode)
                            << ": got fg " << look.foreground << " bg " << look.background << " bold "
                            << look.bold << " blink " << look.blink << " reverse " << look.reverse
                            << " blank " << look.blank;
  }
}

// A terminal's pairs# says how many colour combinations it can show at
// once: the painter asks for more than the attributes ever use.
TEST(CellLookTest, TheAttributesUseNoMoreColourCombinationsThanAModeAsksFor) {
  for (const ColourMode mode : {ColourMode::kEight, ColourMode::kSixteen}) {
    // Keyed by colours alone, so attributes that differ only in bold or blink share an entry: with
    // eight colours 0x1F and 0x19 are both 7 on 4.
    std::set<std::pair<int, int>> combinations;
    for (int attribute = 0; attribute < 256; ++attribute) {
      const CellLook look = LookOf(static_cast<uint8_t>(attribute), mode);
      // This holds for blank cells too: 0x77 hides its text through the blank flag and still gets
      // 0 on 7.
      EXPECT_NE(look.foreground, look.background) << attribute;
      // Light grey on black is the terminal's own first pair.
      if (look.foreground != 7 || look.background != 0) combinations.insert({look.foreground, look.background});
    }
    EXPECT_LE(static_cast<int>(combinations.size()), ColourPairsNeeded(mode));
  }
  // An eight-colour terminal usually offers 64 pairs, pair 0 included.
  EXPECT_LE(ColourPairsNeeded(ColourMode::kEight), 63);
  // Without colours there is no pair to ask for, since the looks differ only in bold, blink,
  // reverse and blank.
  EXPECT_EQ(ColourPairsNeeded(ColourMode::kNone), 0);
}

}  // namespace
}  // namespace host
