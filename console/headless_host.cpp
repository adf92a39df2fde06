#include "console/headless_host.h"

namespace console {

void HeadlessHost::Type(std::string_view text) {
  for (const char ch : text) script_.push_back(CharKey(static_cast<uint8_t>(ch)));
}

void HeadlessHost::PollKeys(KeyQueue& queue) {
  // One key at a time, as a typist would deliver them.
  if (queue.empty() && !script_.empty()) {
    queue.Push(script_.front());
    script_.pop_front();
  }
}

void HeadlessHost::WaitForKeys(const Pc& pc, KeyQueue& queue) {
  ++waits_;
  Present(pc);
  if (script_.empty()) throw ScriptEnded();
  PollKeys(queue);
}

}  // namespace console
