#pragma once
// Keyboard services: polling and waiting on the key queue, and the keyboard
// BIOS's wait-for-key.  Nothing is echoed.
#include <string>

#include "console/key_queue.h"

namespace console {

class Pc;

class Keyboard {
 public:
  explicit Keyboard(Pc& pc) : pc_(pc) {}

  // Returns at once: "" when no key waits, one character for an ordinary key,
  // two (0 and the scan code) for an extended key, two zeros for Ctrl-Break.
  std::string PollKey();
  // Waits for one key and returns one character; an extended key gives 0.
  std::string WaitForKey();
  // Int 16h function 00h: waits and returns the character and scan code.
  PcKey BiosWaitForKey();
  // Sleeps in the host until a key is waiting (shows the screen first).
  void IdleUntilKey();
  // Drops every waiting key.
  void FlushKeys();

  KeyQueue& queue() { return queue_; }

 private:
  Pc& pc_;
  KeyQueue queue_;
};

}  // namespace console
