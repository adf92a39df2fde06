#pragma once
// What a byte's glyph looks like in plain ASCII, for a terminal that cannot
// show code page 437 (a locale that is not UTF-8): accented letters lose
// their accents, box drawing becomes + - | =, symbols become a character
// of similar shape.  Only 0, 32 and 255 (a no-break space) give a blank.
#include <cstdint>

namespace host {

char AsciiStandIn(uint8_t byte);

}  // namespace host
