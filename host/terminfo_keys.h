#pragma once
// The key sequences a terminal's terminfo description names: function keys
// F1 to F12, the cursor and editing keys with their Ctrl and Alt variants
// (xterm's extended names), Shift-Tab and keypad Enter.
#include <string>
#include <vector>

#include "host/key_decoder.h"

namespace host {

// From the terminal description in use (after setupterm or newterm).
std::vector<KeySequence> TerminfoKeys();
// From the description of `term`, loaded for the purpose and let go again;
// empty when there is none.  The description in use stays in use.
std::vector<KeySequence> TerminfoKeysFor(const std::string& term);

}  // namespace host
