#pragma once
// How a PC text attribute is shown on a terminal with the colours it has.
// PC colour numbers have blue in bit 0 and red in bit 2, ANSI ones the other
// way round; bit 3 is the bright foreground, bits 4 to 6 the background and
// bit 7 blink.
#include <cstdint>

namespace host {

enum class ColourMode : uint8_t {
  kNone,     // no colours: bold for bright, reverse for a light background
  kEight,    // ANSI 0..7: bright foregrounds as bold
  kSixteen,  // ANSI 0..15: the PC's colours exactly
};

struct CellLook {
  int16_t foreground = 7;  // ANSI colour number
  int16_t background = 0;
  bool bold = false;
  bool blink = false;
  bool reverse = false;
  // The character cannot be seen on the PC (foreground equal to background):
  // show a blank.
  bool blank = false;
  bool operator==(const CellLook&) const = default;
};

// ANSI number of PC colour 0..15 (bright colours as 8..15).
int16_t AnsiColour(uint8_t pc_colour);

CellLook LookOf(uint8_t attribute, ColourMode mode);

// The colour combinations a mode uses besides light grey on black: a
// terminal whose pairs# is not larger cannot show them all at once.  0 in
// ColourMode::kNone.
int ColourPairsNeeded(ColourMode mode);

}  // namespace host
