#include "host/cell_look.h"

#include <array>

namespace host {
namespace {

int ForegroundCount(ColourMode mode) { return mode == ColourMode::kSixteen ? 16 : 8; }

// Rough brightness of PC colours 0..7, to tell a light background from a
// dark one without colours.
constexpr std::array<int, 8> kLuminance = {0, 1, 6, 7, 3, 4, 9, 10};

}  // namespace

int16_t AnsiColour(uint8_t pc_colour) {
  const int c = pc_colour & 0x0F;
  const int swapped = (c & 0x0A) | ((c & 1) << 2) | ((c & 4) >> 2);
  return static_cast<int16_t>(swapped);
}

CellLook LookOf(uint8_t attribute, ColourMode mode) {
  const uint8_t fg = attribute & 0x0F;
  const uint8_t bg = (attribute >> 4) & 0x07;
  CellLook look;
  look.blink = (attribute & 0x80) != 0;
  look.blank = fg == bg;
  if (mode == ColourMode::kNone) {
    look.bold = fg >= 8;
    look.reverse = kLuminance[bg] > kLuminance[fg & 7];
    return look;
  }
  look.background = AnsiColour(bg);
  if (mode == ColourMode::kSixteen) {
    look.foreground = AnsiColour(fg);
  } else {
    look.foreground = AnsiColour(fg & 7);
    look.bold = fg >= 8;
    // A bright colour on its own dark one (dark grey on black) is visible on
    // the PC but would be invisible here: black or white instead, whichever
    // stands out.
    if (look.foreground == look.background && !look.blank)
      look.foreground = kLuminance[bg] >= 6 ? 0 : 7;
  }
  // An unseen character takes any other foreground, so that no pair is
  // spent on equal colours.
  if (look.blank) look.foreground = static_cast<int16_t>(look.background ^ 7);
  return look;
}

int ColourPairsNeeded(ColourMode mode) {
  if (mode == ColourMode::kNone) return 0;
  return 8 * (ForegroundCount(mode) - 1);
}

}  // namespace host
