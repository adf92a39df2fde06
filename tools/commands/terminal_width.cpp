/*
 * Asks the terminal on standard output for its width, and falls through to the environment and
 * then a constant when a source gives no usable number.
 */
#include "tools/commands/terminal_width.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <charconv>
#include <cstdlib>
#include <cstring>

namespace tools {

std::size_t TerminalWidth() {
  struct winsize size {};
  if (::isatty(STDOUT_FILENO) == 1 && ::ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0)
    return size.ws_col;
  if (const char* columns = std::getenv("COLUMNS")) {
    std::size_t value = 0;
    const char* end = columns + std::strlen(columns);
    const auto [ptr, error] = std::from_chars(columns, end, value);
    // The whole value must be digits: "120" gives 120, while "120x", "0", "10000" and an empty
    // value fall through to 80.
    if (error == std::errc() && ptr == end && value > 0 && value < 10000) return value;
  }
  return 80;
}

}  // namespace tools
