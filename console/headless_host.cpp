#include "console/headless_host.h"

namespace console {

void HeadlessHost::Type(std::string_view text) {
  for (const char ch : text) Add(CharKey(static_cast<uint8_t>(ch)));
}

void HeadlessHost::TypeAhead(std::string_view text) {
  for (const char ch : text) script_.push_back({CharKey(static_cast<uint8_t>(ch)), true});
}

void HeadlessHost::PollKeys(KeyQueue& queue) {
  // One key at a time, as a typist would deliver them, with the keys typed
  // ahead of it.
  if (queue.empty() && !script_.empty()) {
    do {
      queue.Push(script_.front().key);
      script_.pop_front();
    } while (!script_.empty() && script_.front().with_previous);
  }
}

void HeadlessHost::WaitForKeys(const Pc& pc, KeyQueue& queue) {
  ++waits_;
  Present(pc);
  if (script_.empty()) throw ScriptEnded();
  PollKeys(queue);
}

}  // namespace console
