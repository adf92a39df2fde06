#pragma once
// The host on a real terminal (through ncursesw): shows the PC's screen and
// cursor, turns what the terminal sends into PC keys, rings the bell, and
// gives the terminal back however the program ends.
//
// ncurses reads the terminal's description, sets the terminal's modes and
// gives them back; ScreenPainter makes the bytes of each update, and input
// is read from the terminal directly and decoded by KeyDecoder.  Waiting
// for a key blocks in read(2) on the host's own open of the terminal, which
// the signal guard cuts short when a resize or resume comes; where the
// terminal cannot be opened again, it blocks in poll(2) on standard input
// and the signal pipe.  Either way an idle program uses no processor time.
//
// The escape delay that tells a lone Esc from the start of a key's sequence
// is 25 ms, or ESCDELAY milliseconds from the environment.
//
// Bytes are read in the locale's charset; the terminal's bracketed-paste
// mode is on while the host has the terminal, and InputRouter decides where
// keys and pastes go.
#include <termios.h>

#include <memory>
#include <string>
#include <vector>

#include "console/host.h"
#include "host/input_router.h"
#include "host/screen_painter.h"
#include "host/signal_guard.h"
#include "host/terminal_input.h"

struct screen;  // ncurses SCREEN

namespace host {

// Whether the locale the environment asks for (the first set of LC_ALL,
// LC_CTYPE and LANG) uses UTF-8; used when that locale is not installed.
bool LocaleNamesUtf8(const char* lc_all, const char* lc_ctype, const char* lang);

class TerminalHost : public console::Host {
 public:
  TerminalHost();  // touches nothing
  ~TerminalHost() override;
  TerminalHost(const TerminalHost&) = delete;
  TerminalHost& operator=(const TerminalHost&) = delete;

  // Takes the terminal: the character type of the environment's locale
  // (only that part of the locale: numbers and sorting stay as they are),
  // raw mode without echo or signal keys, alternate screen, colours, signal
  // handlers.  Throws std::runtime_error
  // when no terminal description can be had.
  void Start();
  // Gives the terminal back (mode, cursor visibility and shape, main
  // screen).  Idempotent.
  void Stop();
  bool started() const { return screen_ != nullptr; }

  void PollKeys(console::KeyQueue& queue) override;
  void WaitForKeys(const console::Pc& pc, console::KeyQueue& queue) override;
  void Bell() override;
  bool IsConsole() const override;
  void Present(const console::Pc& pc) override;
  void HoldEnding() override { guard_.HoldEndingSignals(); }
  void ReleaseEnding() override { guard_.ReleaseEndingSignals(); }

 private:
  bool HandleEvents();  // true when the screen must be shown again
  void Show(const console::Pc& pc);
  void HungUp();
  // Routes decoded input into `queue` (bell for what is dropped); true when
  // the queue holds a key.
  bool Route(console::KeyQueue& queue, InputRouter::Reader reader);

  screen* screen_ = nullptr;
  bool have_shell_mode_ = false;
  termios shell_mode_{};
  SignalGuard guard_;
  ScreenPainter painter_;
  // The terminal opened again for reading, -1 without: its own open file
  // description, so that making it non-blocking touches no one else's.
  int reader_fd_ = -1;
  std::unique_ptr<TerminalInput> input_;
  InputRouter router_;
  // What the last read decoded to (kept, so that its room is kept too).
  std::vector<DecodedInput> decoded_;
  std::string paste_on_;
  std::string paste_off_;
};

}  // namespace host
