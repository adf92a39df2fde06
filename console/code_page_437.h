#pragma once
// The PC's character set: the glyph of every byte, and the way back from a
// Unicode character typed on the host.
#include <cstdint>
#include <string>

namespace console {

char32_t Cp437ToUnicode(uint8_t byte);
// The byte whose glyph is `code_point` (printable ASCII and 127 to 255), or
// -1 when code page 437 has no such character.  Control glyphs 1 to 31 are
// not typed: they would arrive as control keys.
int UnicodeToCp437(char32_t code_point);
std::string Cp437ToUtf8(uint8_t byte);

}  // namespace console
