/*
 * Opens a pseudo-terminal and starts ncurses on its slave side, while the test reads the master
 * side as the terminal would. The constructor sets the locale first, then the size, then calls
 * newterm, which depends on both; the destructor undoes this in reverse. Check ok() before use,
 * since a step that fails leaves the rest undone.
 */
#pragma once
// An ncurses screen on a pseudo-terminal of the given type and size, for
// tests of the painter: the test reads what was sent to the terminal.
#include <curses.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <clocale>
#include <cstdio>
#include <string>

namespace host {

class PtyScreen {
 public:
  PtyScreen(const char* term, const char* locale, int rows = 25, int columns = 80) {
    const char* previous = std::setlocale(LC_ALL, nullptr);
    // Copied, because a later setlocale may overwrite the string it returned.
    saved_locale_ = previous != nullptr ? previous : "C";
    ok_ = std::setlocale(LC_ALL, locale) != nullptr;
    master_ = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0) return;
    const int slave = ::open(::ptsname(master_), O_RDWR | O_NOCTTY);
    if (slave < 0) return;
    SetSize(rows, columns);
    out_ = ::fdopen(slave, "w");
    // A second descriptor, so that each stream can be closed without closing the other's.
    in_ = ::fdopen(::dup(slave), "r");
    ::fcntl(master_, F_SETFL, O_NONBLOCK);
    screen_ = newterm(term, out_, in_);
    if (screen_ != nullptr) set_term(screen_);
    ok_ = ok_ && screen_ != nullptr;
  }
  ~PtyScreen() {
    if (screen_ != nullptr) {
      // Ending ncurses writes to out_, so the streams are closed after it.
      endwin();
      delscreen(screen_);
    }
    if (out_ != nullptr) std::fclose(out_);
    if (in_ != nullptr) std::fclose(in_);
    if (master_ >= 0) ::close(master_);
    std::setlocale(LC_ALL, saved_locale_.c_str());
  }
  PtyScreen(const PtyScreen&) = delete;
  PtyScreen& operator=(const PtyScreen&) = delete;

  bool ok() const { return ok_; }
  int output_fd() const { return out_ != nullptr ? ::fileno(out_) : -1; }

  // Everything sent since the last call.
  std::string Take() {
    std::string text;
    char buffer[4096];
    for (;;) {
      const ssize_t n = ::read(master_, buffer, sizeof buffer);
      // The master does not block: once all output is read, read fails and the loop ends.
      if (n <= 0) break;
      text.append(buffer, static_cast<std::size_t>(n));
    }
    return text;
  }

  void Resize(int rows, int columns) {
    SetSize(rows, columns);
    // Changing the terminal's size does not alter ncurses' own idea of it, so both are set.
    resize_term(rows, columns);
  }

 private:
  void SetSize(int rows, int columns) {
    winsize size{};
    size.ws_row = static_cast<unsigned short>(rows);
    size.ws_col = static_cast<unsigned short>(columns);
    ::ioctl(master_, TIOCSWINSZ, &size);
  }

  std::string saved_locale_;
  bool ok_ = false;
  int master_ = -1;
  std::FILE* out_ = nullptr;
  std::FILE* in_ = nullptr;
  SCREEN* screen_ = nullptr;
};

}  // namespace host
