/*
 * Keeps decoded input in one queue and releases it from the front, so order holds. A paste may
 * span many calls of Route, so its state lives in the members between them.
 */
#include "host/input_router.h"

namespace host {

using Kind = DecodedInput::Kind;

void InputRouter::Take(const std::vector<DecodedInput>& input) {
  for (const DecodedInput& in : input) pending_.push_back(in);
}

void InputRouter::DropPaste(int& bells) {
  // Only the first drop within a paste rings; the rest of it goes silently.
  if (!dropping_paste_) ++bells;
  dropping_paste_ = true;
}

int InputRouter::Route(console::KeyQueue& queue, bool too_small, Reader reader) {
  int bells = 0;
  while (!pending_.empty()) {
    const DecodedInput in = pending_.front();
    if (in.kind == Kind::kPasteStart) {
      // The start mark stays in front until a real reader asks, and holds back whatever was typed
      // after it.
      if (!too_small && reader == Reader::kUnknown) break;
      in_paste_ = true;
      dropping_paste_ = false;
      pasted_ = 0;
      if (too_small || reader != Reader::kText) DropPaste(bells);
      pending_.pop_front();
      continue;
    }
    if (in.kind == Kind::kPasteEnd) {
      in_paste_ = false;
      dropping_paste_ = false;
      pending_.pop_front();
      continue;
    }
    if (!in_paste_) {
      if (too_small || in.kind == Kind::kNoKey) ++bells;
      else queue.Push(in.key);
      pending_.pop_front();
      continue;
    }
    // Within a paste.
    if (!dropping_paste_) {
      // Checked again for each pasted key, since the reader may have changed since the last call.
      if (too_small || reader == Reader::kCommand || pasted_ >= kMaxPaste) {
        DropPaste(bells);
      } else if (reader == Reader::kUnknown || !queue.empty()) {
        break;  // one key at a time, when a field asks for it
      } else if (in.kind == Kind::kNoKey) {
        ++bells;
      } else {
        queue.Push(in.key);
        ++pasted_;
        pending_.pop_front();
        break;
      }
    }
    pending_.pop_front();
  }
  return bells;
}

}  // namespace host
