#include "host/terminal_input.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

namespace host {

namespace {

void KeysOnly(const std::vector<DecodedInput>& input, std::vector<console::PcKey>& keys) {
  for (const DecodedInput& in : input)
    if (in.kind == DecodedInput::Kind::kKey) keys.push_back(in.key);
}

}  // namespace

TerminalInput::Outcome TerminalInput::Poll(std::vector<console::PcKey>& keys) {
  std::vector<DecodedInput> input;
  const Outcome outcome = Poll(input);
  KeysOnly(input, keys);
  return outcome;
}

TerminalInput::Outcome TerminalInput::Wait(std::vector<console::PcKey>& keys, int wake_fd) {
  std::vector<DecodedInput> input;
  const Outcome outcome = Wait(input, wake_fd);
  KeysOnly(input, keys);
  return outcome;
}

void TerminalInput::TimeOutIfDue(std::vector<DecodedInput>& keys) {
  if (decoder_.pending() && std::chrono::steady_clock::now() - last_input_ >= escape_delay_)
    decoder_.Timeout(keys);
}

int TerminalInput::TimeoutMs() const {
  if (!decoder_.pending()) return -1;
  const auto left = escape_delay_ - (std::chrono::steady_clock::now() - last_input_);
  if (left <= std::chrono::steady_clock::duration::zero()) return 0;
  // Rounded up, so that the wake-up does not come a little too early.
  return static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(left).count());
}

TerminalInput::Outcome TerminalInput::Read(std::vector<DecodedInput>& keys, int wake_fd, bool block) {
  const std::size_t keys_before = keys.size();
  TimeOutIfDue(keys);
  if (keys.size() > keys_before) return Outcome::kKeys;
  pollfd fds[2] = {{fd_, POLLIN, 0}, {wake_fd, POLLIN, 0}};
  const nfds_t count = wake_fd >= 0 ? 2 : 1;
  const int ready = ::poll(fds, count, block ? TimeoutMs() : 0);
  if (ready < 0) {
    // A signal: its handler has written to the wake pipe if it matters.
    return errno == EINTR || errno == EAGAIN ? Outcome::kNothing : Outcome::kHungUp;
  }
  if (ready == 0) {
    TimeOutIfDue(keys);
    return keys.size() > keys_before ? Outcome::kKeys : Outcome::kNothing;
  }
  if ((fds[0].revents & POLLIN) != 0) {
    char bytes[4096];
    return Take(bytes, ::read(fd_, bytes, sizeof bytes), keys);
  }
  if ((fds[0].revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) return Outcome::kHungUp;
  if (count == 2 && fds[1].revents != 0) return Outcome::kWoken;
  return Outcome::kNothing;
}

TerminalInput::Outcome TerminalInput::Take(const char* bytes, ssize_t n, std::vector<DecodedInput>& input) {
  if (n > 0) {
    decoder_.Feed(std::string_view(bytes, static_cast<std::size_t>(n)), input);
    // The escape delay runs from the last input, and only matters while
    // part of a sequence waits.
    if (decoder_.pending()) last_input_ = std::chrono::steady_clock::now();
    return Outcome::kKeys;
  }
  if (n < 0 && (errno == EINTR || errno == EAGAIN)) return Outcome::kNothing;
  return Outcome::kHungUp;  // end of input or a read error
}

TerminalInput::Outcome TerminalInput::WaitInRead(std::vector<DecodedInput>& input, const SignalGuard& guard) {
  // A pending escape needs poll's time-out.
  if (decoder_.pending()) return Wait(input, guard.wake_fd());
  if (guard.EventsPending()) return Outcome::kWoken;
  char bytes[4096];
  const ssize_t n = ::read(fd_, bytes, sizeof bytes);
  if (n < 0 && errno == EAGAIN) {
    if (guard.EventsPending()) return Outcome::kWoken;
    // Non-blocking for some other reason (an event taken meanwhile leaves
    // it so until the next): the poll does the waiting.
    return Wait(input, guard.wake_fd());
  }
  return Take(bytes, n, input);
}

}  // namespace host
