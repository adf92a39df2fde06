#pragma once
// The input half of the terminal host: reads what the terminal sends on a
// file descriptor and decodes it into PC keys, minding the escape delay.
// Waiting also ends when a signal event comes: through the signal pipe,
// polled together with the input, or (WaitInRead) by the guard cutting a
// blocking read short.
#include <sys/types.h>

#include <chrono>
#include <vector>

#include "console/key_queue.h"
#include "host/key_decoder.h"
#include "host/signal_guard.h"

namespace host {

class TerminalInput {
 public:
  TerminalInput(int fd, KeyDecoder decoder, std::chrono::milliseconds escape_delay)
      : fd_(fd), decoder_(std::move(decoder)), escape_delay_(escape_delay) {}

  enum class Outcome {
    kNothing,  // time ran out (or nothing waiting)
    kKeys,     // input was read (keys may or may not have come of it)
    kWoken,    // the wake descriptor is readable
    kHungUp,   // the terminal is gone: no key will ever come
  };

  // Reads what is waiting without blocking.
  Outcome Poll(std::vector<DecodedInput>& input) { return Read(input, -1, false); }
  // Blocks until input arrives, the escape delay of pending bytes runs out
  // or `wake_fd` (if not -1) becomes readable.
  Outcome Wait(std::vector<DecodedInput>& input, int wake_fd) { return Read(input, wake_fd, true); }
  // As Wait on the guard's pipe, but blocking in read(2) itself while no
  // escape delay runs: one system call and one wake-up a key instead of a
  // poll and a read.  The guard must cut short reads on this input's
  // descriptor (SignalGuard::CutShortReadsOn).  kWoken when an event is
  // pending.
  Outcome WaitInRead(std::vector<DecodedInput>& input, const SignalGuard& guard);
  // The same giving keys only.
  Outcome Poll(std::vector<console::PcKey>& keys);
  Outcome Wait(std::vector<console::PcKey>& keys, int wake_fd);

 private:
  Outcome Read(std::vector<DecodedInput>& input, int wake_fd, bool block);
  // What a read of `n` bytes into `bytes` comes to (n <= 0: errno tells).
  Outcome Take(const char* bytes, ssize_t n, std::vector<DecodedInput>& input);
  void TimeOutIfDue(std::vector<DecodedInput>& input);
  int TimeoutMs() const;

  int fd_;
  KeyDecoder decoder_;
  std::chrono::milliseconds escape_delay_;
  std::chrono::steady_clock::time_point last_input_{};
};

}  // namespace host
