#pragma once
// Plain text comparison: unsigned bytes, first difference decides, a text
// that begins another ranks first.
#include <string_view>

namespace console {

// Negative, zero or positive as a is less than, equal to or greater than b.
int CompareText(std::string_view a, std::string_view b);

}  // namespace console
