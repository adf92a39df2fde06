#pragma once
// A fixed-width field of an entry as the user knows it: the verb or the
// definition without the blanks and zero bytes that pad it.
#include <string_view>

namespace tools {

std::string_view Unpadded(std::string_view field);
// Without the blanks (bytes 32) that end it, as the exports drop them.
std::string_view WithoutTrailingBlanks(std::string_view field);

}  // namespace tools
