/*
 * Hands out keys from one queue, which its reads refill from the host only when it is empty.
 */
#include "console/keyboard.h"

#include "console/pc.h"

namespace console {

std::string Keyboard::PollKey() {
  if (queue_.empty()) pc_.host().PollKeys(queue_);
  if (queue_.empty()) return {};
  const PcKey key = queue_.Pop();
  if (key.character != 0) return std::string(1, static_cast<char>(key.character));
  return std::string{'\0', static_cast<char>(key.scan)};
}

void Keyboard::IdleUntilKey() {
  if (queue_.empty()) pc_.host().WaitForKeys(pc_, queue_);
}

PcKey Keyboard::BiosWaitForKey() {
  while (queue_.empty()) pc_.host().WaitForKeys(pc_, queue_);
  return queue_.Pop();
}

std::string Keyboard::WaitForKey() {
  return std::string(1, static_cast<char>(BiosWaitForKey().character));
}

void Keyboard::FlushKeys() {
  // Keys still waiting in the host must enter the queue first, or they would outlive the clear.
  pc_.host().PollKeys(queue_);
  queue_.Clear();
}

}  // namespace console
