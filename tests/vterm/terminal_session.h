#pragma once
// The editor on a terminal of 80x25 (xterm-256color, UTF-8) as a person
// sees it: starts the built program in a folder, shows everything it writes
// in a TerminalModel and types keys at it.
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "vterm/pty_program.h"
#include "vterm/terminal_model.h"

namespace host {

class TerminalSession {
 public:
  static constexpr int kRows = 25;
  static constexpr int kColumns = 80;
  // Output quiet this long counts as the program waiting for a key.
  static constexpr std::chrono::milliseconds kQuiet{50};
  static constexpr std::chrono::milliseconds kTimeout{5000};

  // `as_job`: see PtyProgram::Options.
  TerminalSession(const std::string& program, const std::string& folder, bool as_job = false);

  // Shows the program's output until it has been quiet for kQuiet and
  // `ready` holds of the screen; false when that has not happened within
  // `timeout`.
  bool Settle(const std::function<bool(const TerminalModel&)>& ready, std::chrono::milliseconds timeout = kTimeout);
  bool SettleOn(std::string_view text) {
    return Settle([text](const TerminalModel& screen) { return screen.Contains(text); });
  }
  void Send(std::string_view bytes);
  // The terminal's window made another size (the program gets SIGWINCH).
  void Resize(int rows, int columns);
  // Bytes that reach the terminal from elsewhere (another program writing
  // to it, or the terminal losing what it showed), behind the program's back.
  void Disturb(std::string_view bytes) { screen_.Feed(bytes); }
  // Shows the rest of the output and waits for the end; the exit status, or
  // nothing at timeout.
  std::optional<int> WaitForExit(std::chrono::milliseconds timeout = kTimeout);

  const TerminalModel& screen() const { return screen_; }
  PtyProgram& program() { return program_; }
  // The cursor as the terminal showed it before the program wrote anything.
  const TerminalModel::Cursor& initial_cursor() const { return initial_cursor_; }
  // The screen and cursor, for failure messages.
  std::string Dump() const;

 private:
  bool Pump(std::chrono::milliseconds wait);  // false once the output is closed

  TerminalModel screen_;
  TerminalModel::Cursor initial_cursor_;
  PtyProgram program_;
  std::chrono::steady_clock::time_point last_activity_;
  bool closed_ = false;
};

}  // namespace host
