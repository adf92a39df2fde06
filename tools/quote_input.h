#pragma once
// Input text shown in a message: printable ASCII as it is, every other byte
// as \xHH, cut after 40 bytes, in double quotes.  A message never carries
// the control bytes an input file may hold.
#include <string>
#include <string_view>

namespace tools {

std::string QuoteInput(std::string_view text);

}  // namespace tools
