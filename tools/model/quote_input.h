#pragma once
// Input text shown in a message: printable ASCII as it is, every other byte
// as \xHH, cut after 40 bytes, in double quotes.  A message never carries
// the control bytes an input file may hold.
#include <string>
#include <string_view>

namespace tools {

std::string QuoteInput(std::string_view text);

// A message as it may go to a terminal: every control character but the
// line feed (C0, DEL, C1), and every byte that is not part of valid UTF-8,
// as \xHH; the rest (other UTF-8 text included) as it is.  For messages
// that repeat what the user gave: file names, arguments.
std::string EscapeControls(std::string_view text);

}  // namespace tools
