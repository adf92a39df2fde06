#pragma once
// What the emulated PC needs of the machine it runs on: something that shows
// its screen, fills its key queue and rings its bell.  The terminal host and
// the headless test host are the two implementations.
namespace console {

class KeyQueue;
class Pc;

class Host {
 public:
  virtual ~Host() = default;
  // Take whatever input is already waiting into the queue; never blocks.
  virtual void PollKeys(KeyQueue& queue) = 0;
  // Show the screen, then block until the queue holds at least one key.
  virtual void WaitForKeys(const Pc& pc, KeyQueue& queue) = 0;
  virtual void Bell() = 0;
  // True when input and output are both an interactive console.
  virtual bool IsConsole() const = 0;
  // Show the screen as it stands (used before the program ends).
  virtual void Present(const Pc& pc) = 0;
  // What would end the program from outside (a terminating signal) waits
  // from HoldEnding to the matching ReleaseEnding, so that a save that
  // writes two files is never cut between them.  Holds nest.
  virtual void HoldEnding() = 0;
  virtual void ReleaseEnding() = 0;
};

// Holds the ending for its lifetime.
class EndingHeld {
 public:
  explicit EndingHeld(Host& host) : host_(host) { host_.HoldEnding(); }
  ~EndingHeld() { host_.ReleaseEnding(); }
  EndingHeld(const EndingHeld&) = delete;
  EndingHeld& operator=(const EndingHeld&) = delete;

 private:
  Host& host_;
};

}  // namespace console
