#pragma once
// Signal handling for the terminal host.
//
// Whatever ends the program, the terminal must get its mode, cursor and main
// screen back.  While installed, the guard
// - on every signal whose default action ends the program (SIGTERM, SIGHUP,
//   SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM, SIGPIPE, SIGVTALRM, SIGPROF,
//   SIGXCPU, SIGIO, SIGSYS, SIGTRAP, the real-time signals ...) and on the
//   crash signals SIGSEGV, SIGBUS, SIGFPE, SIGILL and SIGABRT, writes the
//   restore bytes, puts the saved terminal mode back and lets the signal
//   take its course (the handler that was there before, or the default
//   action with its usual exit status);
// - on SIGTSTP does the same restoration, stops, and when continued reports
//   a resume so that the host can take the terminal again;
// - reports SIGWINCH (resize) and SIGCONT (resume) through a pipe that the
//   host polls together with its input, and cuts short a read(2) that the
//   host blocks in instead (see CutShortReadsOn);
// - ignores SIGINT (Ctrl-C is a key, and an outside SIGINT interrupts
//   nothing) and SIGXFSZ (a write past the file size limit then fails with
//   EFBIG, which the program reports as a full disk, instead of killing it
//   halfway through a file).
// Signals that were ignored when the guard was installed (SIGHUP under
// nohup, say) stay ignored, apart from the crash signals.  Uninstall puts
// every earlier disposition back.
//
// Only the restoration itself runs in the handler, and it only calls
// write(2) and tcsetattr(3) on what was prepared beforehand.  The handler
// finds the guard through one static pointer, the only state shared with it;
// at most one guard is installed at a time.
#include <signal.h>
#include <termios.h>

#include <array>
#include <atomic>
#include <csignal>
#include <string>

namespace host {

class SignalGuard {
 public:
  SignalGuard() = default;
  ~SignalGuard();
  SignalGuard(const SignalGuard&) = delete;
  SignalGuard& operator=(const SignalGuard&) = delete;

  // Throws std::logic_error when another guard is installed, and
  // std::system_error when the pipe cannot be made.
  void Install();
  void Uninstall();
  bool installed() const { return installed_; }

  // What a signal restores: `bytes` (or `bytes_with_shape` once the cursor
  // shape was changed) written to `output_fd`, then `mode` set on `tty_fd`
  // (no mode when `mode` is null).  May be called while installed.
  void SetRestore(std::string bytes, std::string bytes_with_shape, int output_fd, const termios* mode,
                  int tty_fd);
  // The cursor shape was changed: restore it too.
  void NoteShapeChanged() { shape_changed_ = 1; }

  // Every event from now on makes `fd` non-blocking, so that a read(2) on it
  // that is about to block returns EAGAIN, and so does one already blocked
  // (the handlers restart system calls, and the restarted read finds the
  // descriptor non-blocking).  That closes the gap between testing
  // EventsPending and blocking in read, which a flag alone leaves open.
  // TakeEvents makes `fd` block again.  `fd` must be the host's own open of
  // the terminal: its flags are shared by every descriptor that was
  // duplicated from it.  -1 stops it.
  void CutShortReadsOn(int fd);

  // Readable when an event is waiting; -1 when not installed.
  int wake_fd() const { return pipe_[0]; }
  struct Events {
    bool resized = false;
    bool resumed = false;
  };
  // Makes the descriptor of CutShortReadsOn block again, empties the pipe
  // and returns what happened since the last call.
  Events TakeEvents();
  // Whether TakeEvents has anything to report: a cheap test, no system call.
  // The handler sets its flag before it writes the pipe.
  bool EventsPending() const { return resized_ != 0 || resumed_ != 0; }

  // The signals that end the program from outside (all of the above but the
  // crash signals and SIGTSTP, and SIGINT) wait from HoldEndingSignals to
  // the matching ReleaseEndingSignals: a save that writes two files is not
  // cut between them.  One that came meanwhile takes its course when the
  // last hold ends, the terminal restored as ever.  Holds nest; they work
  // installed or not.
  void HoldEndingSignals();
  void ReleaseEndingSignals();

  // The restoration the handler does, for use by a test.
  void RestoreNow() { Restore(); }

 private:
  // Room for every signal number.
  static constexpr std::size_t kSlots = NSIG;
  static constexpr std::array<int, 2> kEventSignals = {SIGWINCH, SIGCONT};
  static constexpr std::array<int, 2> kIgnoredSignals = {SIGINT, SIGXFSZ};

  static void OnFatal(int signal_number, siginfo_t* info, void* context);
  static void OnEvent(int signal_number);
  void Restore();
  void Wake(char what);
  void StopForTerminalStop();
  void Replace(int signal_number, const struct sigaction& action);

  // The guard whose handlers are installed.
  static std::atomic<SignalGuard*> active_;

  bool installed_ = false;
  int pipe_[2] = {-1, -1};
  // By signal number: the disposition before Install, and whether it was
  // replaced.
  std::array<struct sigaction, kSlots> previous_{};
  std::array<bool, kSlots> replaced_{};

  std::string restore_bytes_;
  std::string restore_bytes_with_shape_;
  int output_fd_ = -1;
  int tty_fd_ = -1;
  bool has_mode_ = false;
  termios mode_{};
  // The descriptor of CutShortReadsOn and its flags when blocking.
  volatile std::sig_atomic_t read_fd_ = -1;
  int read_flags_ = 0;
  volatile std::sig_atomic_t shape_changed_ = 0;
  volatile std::sig_atomic_t resized_ = 0;
  volatile std::sig_atomic_t resumed_ = 0;
  // Holds of the ending signals, and the mask from before the first.
  int holds_ = 0;
  sigset_t mask_before_hold_{};
};

}  // namespace host
