#pragma once
// Decides where decoded input goes: into the PC's key queue, or nowhere with
// the bell.
//
// - While the terminal is too small, nothing reaches the program: each key
//   is dropped with a bell (a paste with one bell), so that nothing acts
//   unseen.
// - Typed keys go into the queue as they come.  A character with no PC key
//   rings the bell.
// - A paste is typed into an open field (the program is reading text), one
//   key each time the program waits for one, so that it stops where the
//   field does: when the program stops reading text, the rest of the paste
//   is dropped with a bell.  Anywhere else (the entry screen's commands, a
//   yes/no answer) a paste is dropped whole with a bell.
// Input keeps its order: keys typed after a paste wait behind it.
#include <cstddef>
#include <deque>
#include <vector>

#include "console/key_queue.h"
#include "host/key_decoder.h"

namespace host {

class InputRouter {
 public:
  // Who is asking for keys.
  enum class Reader {
    kUnknown,  // a poll: typed keys are taken, a paste waits for a real reader
    kCommand,  // the program waits for a key that is a command or an answer
    kText,     // the program waits for a key typed into a field
  };

  // The most a paste brings; the rest of a longer one is dropped.
  static constexpr std::size_t kMaxPaste = 4096;

  void Take(const std::vector<DecodedInput>& input);
  // Moves what may go into `queue`; returns how many bells to ring.
  int Route(console::KeyQueue& queue, bool too_small, Reader reader);
  bool empty() const { return pending_.empty(); }

 private:
  void DropPaste(int& bells);

  std::deque<DecodedInput> pending_;
  bool in_paste_ = false;
  bool dropping_paste_ = false;
  std::size_t pasted_ = 0;
};

}  // namespace host
