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

  // Whether the keys waited for are text typed into a field (where a host
  // may type pasted text) rather than commands or answers.
  bool reading_text() const { return reading_text_; }
  // Marks the keys waited for in its lifetime as text.
  class TextEntry {
   public:
    explicit TextEntry(Keyboard& keyboard) : keyboard_(keyboard), before_(keyboard.reading_text_) {
      keyboard_.reading_text_ = true;
    }
    ~TextEntry() { keyboard_.reading_text_ = before_; }
    TextEntry(const TextEntry&) = delete;
    TextEntry& operator=(const TextEntry&) = delete;

   private:
    Keyboard& keyboard_;
    bool before_;
  };

 private:
  Pc& pc_;
  KeyQueue queue_;
  bool reading_text_ = false;
};

}  // namespace console
