/*
 * Runs a program on a pseudo-terminal and keeps a model of its screen in step with what it writes.
 * Pump moves the data: output goes into the model, and the model's replies go back to the program.
 * Nothing runs in the background, so the screen advances only while a caller is in a method that
 * reads. Settle and WaitForExit pump until their condition or deadline, and last_activity_ tells
 * them apart from a program still drawing.
 */
#include "vterm/terminal_session.h"

#include <algorithm>

namespace host {
namespace {

PtyProgram::Options OptionsFor(const std::string& program, const std::string& folder, bool as_job) {
  PtyProgram::Options options;
  options.as_job = as_job;
  options.program = program;
  options.folder = folder;
  options.rows = TerminalSession::kRows;
  options.columns = TerminalSession::kColumns;
  // A clean environment: nothing of the caller's terminal or locale leaks in.
  options.environment = {"TERM=xterm-256color", "LANG=C.UTF-8", "PATH=/usr/bin:/bin", "HOME=" + folder};
  return options;
}

}  // namespace

TerminalSession::TerminalSession(const std::string& program, const std::string& folder, bool as_job)
    : screen_(kRows, kColumns),
      initial_cursor_(screen_.cursor()),
      program_(OptionsFor(program, folder, as_job)),
      last_activity_(std::chrono::steady_clock::now()) {}

bool TerminalSession::Pump(std::chrono::milliseconds wait) {
  if (closed_) return false;
  std::string bytes;
  switch (program_.Read(wait, bytes)) {
    case PtyProgram::ReadResult::kData:
      screen_.Feed(bytes);
      if (std::string replies = screen_.TakeReplies(); !replies.empty()) program_.Write(replies);
      last_activity_ = std::chrono::steady_clock::now();
      return true;
    // Leaves last_activity_ alone, so that the quiet spell keeps growing.
    case PtyProgram::ReadResult::kNothing: return true;
    case PtyProgram::ReadResult::kClosed: closed_ = true; return false;
  }
  return true;
}

bool TerminalSession::Settle(const std::function<bool(const TerminalModel&)>& ready,
                             std::chrono::milliseconds timeout) {
  using std::chrono::duration_cast;
  using std::chrono::milliseconds;
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    const auto now = std::chrono::steady_clock::now();
    const auto quiet_for = duration_cast<milliseconds>(now - last_activity_);
    // A closed terminal can send no more, so its screen is judged at once without the quiet spell.
    if ((quiet_for >= kQuiet || closed_) && ready(screen_)) return true;
    if (now >= deadline || closed_) return false;
    // The cast cuts fractions: with 0.4 ms left it gives 0, and the extra millisecond keeps the
    // last reads from spinning.
    const milliseconds left = duration_cast<milliseconds>(deadline - now) + milliseconds(1);
    // Sleeps just to the end of the quiet spell: 20 ms after the last output the wait is 30 ms.
    const milliseconds wait = quiet_for < kQuiet ? kQuiet - quiet_for : kQuiet;
    Pump(std::min(wait, left));
  }
}

void TerminalSession::Send(std::string_view bytes) {
  program_.Write(bytes);
  // The answer to a key takes a moment to start: wait at least one quiet
  // spell for it.
  last_activity_ = std::chrono::steady_clock::now();
}

void TerminalSession::Resize(int rows, int columns) {
  // What the program sent before is shown at the old size.
  std::string bytes;
  while (!closed_ && program_.Read(std::chrono::milliseconds(0), bytes) == PtyProgram::ReadResult::kData) {
  }
  screen_.Feed(bytes);
  // The model changes size before the program is told, so the redraw that follows is read at the
  // new size.
  screen_.Resize(rows, columns);
  program_.Resize(static_cast<unsigned short>(rows), static_cast<unsigned short>(columns));
  last_activity_ = std::chrono::steady_clock::now();
}

std::optional<int> TerminalSession::WaitForExit(std::chrono::milliseconds timeout) {
  // One deadline covers both phases. Output is drained first, since a program blocked on a full
  // terminal could not end; the exit status then gets the time left, or a single check when none
  // is.
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!closed_ && std::chrono::steady_clock::now() < deadline) Pump(kQuiet);
  const auto now = std::chrono::steady_clock::now();
  return program_.WaitForExit(now < deadline ? std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now)
                                             : std::chrono::milliseconds(0));
}

std::string TerminalSession::Dump() const {
  return "--- screen ---\n" + screen_.Text() + "--- cursor " + Describe(screen_.cursor()) +
         (screen_.alternate_screen() ? ", alternate screen" : ", main screen") + "\n";
}

}  // namespace host
