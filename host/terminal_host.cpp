#include "host/terminal_host.h"

#include <curses.h>
#include <fcntl.h>
#include <langinfo.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string_view>
#include <vector>

#include "host/write_all.h"
#include "console/key_queue.h"
#include "console/pc.h"
#include "host/terminal_caps.h"
#include "host/terminal_view.h"
#include "host/terminfo_keys.h"

namespace host {
namespace {

// Raw bytes in and out: no echo, no line editing, no signal or flow-control
// keys (Ctrl-C, Ctrl-Z, Ctrl-S and Ctrl-Q reach the program as keys), and
// Enter as carriage return.
void MakeRaw(int fd) {
  termios mode{};
  if (tcgetattr(fd, &mode) != 0) return;
  mode.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | ICRNL | INLCR | IGNCR | ISTRIP | BRKINT | PARMRK);
  mode.c_lflag &= ~static_cast<tcflag_t>(ISIG | ICANON | ECHO | IEXTEN);
  mode.c_cflag |= CS8;
  mode.c_cc[VMIN] = 1;
  mode.c_cc[VTIME] = 0;
  tcsetattr(fd, TCSANOW, &mode);
}

// Bracketed paste: the description's own BE and BD where it has them,
// otherwise xterm's mode 2004, which terminals without it ignore.
std::string PasteMode(const char* capability, const char* fallback) {
  const std::string value = TerminfoString(capability);
  return value.empty() ? fallback : value;
}

// The terminal on `fd` opened again, or -1.  A new open of the device has
// its own file status flags, where standard input shares them with
// standard output and with the shell.
int OpenAgain(int fd) {
  char name[256];
  if (::ttyname_r(fd, name, sizeof name) != 0) return -1;
  const int again = ::open(name, O_RDONLY | O_NOCTTY | O_CLOEXEC);
  if (again < 0) return -1;
  struct stat mine{};
  struct stat theirs{};
  if (::fstat(again, &mine) != 0 || ::fstat(fd, &theirs) != 0 || !S_ISCHR(mine.st_mode) ||
      mine.st_rdev != theirs.st_rdev) {
    ::close(again);
    return -1;
  }
  return again;
}

bool HasUtf8Name(std::string_view name) {
  std::string lower;
  for (const char c : name) {
    if (c == '-') continue;
    lower.push_back(c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c);
  }
  return lower.find("utf8") != std::string::npos;
}

}  // namespace

bool LocaleNamesUtf8(const char* lc_all, const char* lc_ctype, const char* lang) {
  for (const char* name : {lc_all, lc_ctype, lang})
    if (name != nullptr && *name != '\0') return HasUtf8Name(name);
  return false;
}

TerminalHost::TerminalHost() = default;

TerminalHost::~TerminalHost() { Stop(); }

void TerminalHost::Start() {
  if (started()) return;
  std::setlocale(LC_CTYPE, "");
  bool utf8 = std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
  // A UTF-8 locale that is not installed here still means a UTF-8 terminal.
  if (!utf8 && LocaleNamesUtf8(std::getenv("LC_ALL"), std::getenv("LC_CTYPE"), std::getenv("LANG")) &&
      std::setlocale(LC_CTYPE, "C.UTF-8") != nullptr)
    utf8 = std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
  have_shell_mode_ = tcgetattr(STDIN_FILENO, &shell_mode_) == 0;
  const termios* shell_mode = have_shell_mode_ ? &shell_mode_ : nullptr;
  // The handlers go in before ncurses starts, so that it installs none of
  // its own.
  guard_.Install();
  guard_.SetRestore({}, {}, STDOUT_FILENO, shell_mode, STDIN_FILENO);
  // The size from the terminal itself, LINES and COLUMNS only without one.
  use_env(TRUE);
  use_tioctl(TRUE);
  screen_ = newterm(nullptr, stdout, stdin);
  if (screen_ == nullptr) screen_ = newterm("vt100", stdout, stdin);
  if (screen_ == nullptr) {
    guard_.Uninstall();
    const char* term = std::getenv("TERM");
    throw std::runtime_error(std::string("verbed: cannot use the terminal type \"") + (term ? term : "") + "\"");
  }
  set_term(screen_);
  raw();
  noecho();
  nonl();
  typeahead(-1);  // ncurses reads no input; it must not cut output short on typeahead
  MakeRaw(STDIN_FILENO);
  def_prog_mode();
  painter_.Setup(utf8, STDOUT_FILENO);
  paste_on_ = PasteMode("BE", "\033[?2004h");
  paste_off_ = PasteMode("BD", "\033[?2004l");
  guard_.SetRestore(paste_off_ + painter_.RestoreBytes(), paste_off_ + painter_.RestoreBytesWithShape(),
                    STDOUT_FILENO, shell_mode, STDIN_FILENO);
  WriteAll(STDOUT_FILENO, paste_on_);
  KeyDecoder decoder(InputCharset::ForCodeset(nl_langinfo(CODESET)));
  decoder.AddSequences(TerminfoKeys());
  reader_fd_ = OpenAgain(STDIN_FILENO);
  if (reader_fd_ >= 0) guard_.CutShortReadsOn(reader_fd_);
  input_ = std::make_unique<TerminalInput>(reader_fd_ >= 0 ? reader_fd_ : STDIN_FILENO, std::move(decoder),
                                           EscapeDelay(std::getenv("ESCDELAY")));
}

void TerminalHost::Stop() {
  if (!started()) return;
  WriteAll(STDOUT_FILENO, paste_off_ + painter_.LeaveBytes());
  endwin();
  if (painter_.shape_changed()) WriteAll(STDOUT_FILENO, painter_.shape_reset());
  if (have_shell_mode_) tcsetattr(STDIN_FILENO, TCSADRAIN, &shell_mode_);
  painter_.Teardown();
  delscreen(screen_);
  screen_ = nullptr;
  input_.reset();
  router_ = InputRouter();
  guard_.CutShortReadsOn(-1);
  if (reader_fd_ >= 0) ::close(reader_fd_);
  reader_fd_ = -1;
  guard_.Uninstall();
}

bool TerminalHost::IsConsole() const { return ::isatty(STDIN_FILENO) == 1 && ::isatty(STDOUT_FILENO) == 1; }

void TerminalHost::Bell() {
  if (started()) beep();
}

bool TerminalHost::HandleEvents() {
  const SignalGuard::Events events = guard_.TakeEvents();
  if (events.resumed) {
    // Back from a stop: the shell had the terminal meanwhile.
    reset_prog_mode();
    WriteAll(STDOUT_FILENO, TerminfoString("smcup") + paste_on_);
    painter_.Invalidate();
  }
  if (!events.resized && !events.resumed) return false;
  winsize size{};
  if (::ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0) {
    resize_term(size.ws_row, size.ws_col);
    painter_.Resized();
  }
  return true;
}

void TerminalHost::HungUp() {
  // No key can come any more: end as a hang-up would.
  Stop();
  std::raise(SIGHUP);
  std::_Exit(128 + SIGHUP);
}

void TerminalHost::Present(const console::Pc& pc) {
  if (!started()) return;
  if (guard_.EventsPending()) HandleEvents();
  Show(pc);
}

void TerminalHost::Show(const console::Pc& pc) {
  painter_.Show(pc);
  if (painter_.shape_changed()) guard_.NoteShapeChanged();
}

bool TerminalHost::Route(console::KeyQueue& queue, InputRouter::Reader reader) {
  if (router_.Route(queue, TooSmall(LINES, COLS), reader) > 0) Bell();
  return !queue.empty();
}

void TerminalHost::PollKeys(console::KeyQueue& queue) {
  if (!started()) return;
  if (guard_.EventsPending()) HandleEvents();
  std::vector<DecodedInput>& input = decoded_;
  input.clear();
  const TerminalInput::Outcome outcome = input_->Poll(input);
  router_.Take(input);
  Route(queue, InputRouter::Reader::kUnknown);
  if (outcome == TerminalInput::Outcome::kHungUp && queue.empty()) HungUp();
}

void TerminalHost::WaitForKeys(const console::Pc& pc, console::KeyQueue& queue) {
  if (!started()) throw std::logic_error("TerminalHost::WaitForKeys before Start");
  const InputRouter::Reader reader =
      pc.keyboard().reading_text() ? InputRouter::Reader::kText : InputRouter::Reader::kCommand;
  // The next key of a paste comes without showing the screen, as typed-ahead
  // keys do.
  if (guard_.EventsPending()) HandleEvents();
  if (Route(queue, reader)) return;
  Show(pc);
  std::vector<DecodedInput>& input = decoded_;
  while (queue.empty()) {
    input.clear();
    const TerminalInput::Outcome outcome =
        reader_fd_ >= 0 ? input_->WaitInRead(input, guard_) : input_->Wait(input, guard_.wake_fd());
    router_.Take(input);
    // A key read together with a resize is judged by the new size.
    if ((outcome == TerminalInput::Outcome::kWoken || guard_.EventsPending()) && HandleEvents()) Show(pc);
    if (Route(queue, reader)) return;
    if (outcome == TerminalInput::Outcome::kHungUp) HungUp();
  }
}

}  // namespace host
