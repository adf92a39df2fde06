#pragma once
// Blank trimming: a blank is a space (32) or a zero byte (0).
#include <string>
#include <string_view>

namespace support {

// The text without the blanks at its start and end; inner blanks and every
// other byte stay.
std::string TrimBlanks(std::string_view text);

}  // namespace support
