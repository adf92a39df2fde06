#pragma once
// How wide a line of output may be: the terminal's width when standard
// output is one, else $COLUMNS, else 80.
#include <cstddef>

namespace tools {

std::size_t TerminalWidth();

}  // namespace tools
