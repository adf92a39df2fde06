#include "host/signal_guard.h"

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <stdexcept>
#include <string>

namespace host {
namespace {

bool Readable(int fd) {
  pollfd p{fd, POLLIN, 0};
  return ::poll(&p, 1, 0) == 1;
}

struct sigaction Disposition(int signal_number) {
  struct sigaction action{};
  sigaction(signal_number, nullptr, &action);
  return action;
}

void SetHandler(int signal_number, void (*handler)(int)) {
  struct sigaction action{};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  sigaction(signal_number, &action, nullptr);
}

void DoNothing(int) {}

void ChainedHandler(int) {
  const char text[] = "chained handler\n";
  const ssize_t ignored = ::write(2, text, sizeof text - 1);
  static_cast<void>(ignored);
  ::_exit(7);
}

TEST(SignalGuardTest, OnlyOneGuardAtATime) {
  SignalGuard first;
  SignalGuard second;
  first.Install();
  EXPECT_THROW(second.Install(), std::logic_error);
  EXPECT_FALSE(second.installed());
  first.Uninstall();
  second.Install();
  EXPECT_TRUE(second.installed());
  EXPECT_GE(second.wake_fd(), 0);
}

TEST(SignalGuardTest, ResizeAndResumeArriveThroughThePipe) {
  SignalGuard guard;
  guard.Install();
  EXPECT_FALSE(Readable(guard.wake_fd()));
  raise(SIGWINCH);
  ASSERT_TRUE(Readable(guard.wake_fd()));
  SignalGuard::Events events = guard.TakeEvents();
  EXPECT_TRUE(events.resized);
  EXPECT_FALSE(events.resumed);
  EXPECT_FALSE(Readable(guard.wake_fd()));
  events = guard.TakeEvents();
  EXPECT_FALSE(events.resized);
  raise(SIGCONT);
  ASSERT_TRUE(Readable(guard.wake_fd()));
  events = guard.TakeEvents();
  EXPECT_FALSE(events.resized);
  EXPECT_TRUE(events.resumed);
}

TEST(SignalGuardTest, InterruptIsIgnoredAndEarlierHandlersComeBack) {
  const struct sigaction int_before = Disposition(SIGINT);
  const struct sigaction winch_before = Disposition(SIGWINCH);
  SetHandler(SIGINT, DoNothing);
  SetHandler(SIGWINCH, DoNothing);
  {
    SignalGuard guard;
    guard.Install();
    EXPECT_EQ(Disposition(SIGINT).sa_handler, SIG_IGN);
    raise(SIGINT);  // the test goes on
    EXPECT_NE(Disposition(SIGWINCH).sa_handler, DoNothing);
  }  // the destructor uninstalls
  EXPECT_EQ(Disposition(SIGINT).sa_handler, DoNothing);
  EXPECT_EQ(Disposition(SIGWINCH).sa_handler, DoNothing);
  sigaction(SIGINT, &int_before, nullptr);
  sigaction(SIGWINCH, &winch_before, nullptr);
}

TEST(SignalGuardDeathTest, FatalSignalsRestoreAndThenTakeTheirCourse) {
  // Every signal whose default action ends the program, sent by another.
  for (const int signal_number : {SIGTERM, SIGHUP, SIGQUIT, SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGUSR1, SIGUSR2,
                                  SIGALRM, SIGPIPE, SIGVTALRM, SIGPROF, SIGXCPU, SIGIO, SIGSYS, SIGTRAP, SIGPWR,
                                  SIGSTKFLT, SIGRTMIN, SIGRTMIN + 5, SIGRTMAX}) {
    EXPECT_EXIT(
        {
          SetHandler(signal_number, SIG_DFL);
          SignalGuard guard;
          guard.Install();
          guard.SetRestore("<restore plain>", "<restore with shape>", 2, nullptr, -1);
          raise(signal_number);
          std::fprintf(stderr, "still running\n");
          std::_Exit(0);
        },
        ::testing::KilledBySignal(signal_number), "^<restore plain>$")
        << signal_number;
  }
}

// Signals the kernel sends itself carry a positive code, as faults do; they
// still end the program after the restoration instead of being dropped.
TEST(SignalGuardDeathTest, SignalsFromTheKernelEndTheProgramToo) {
  EXPECT_EXIT(
      {
        SetHandler(SIGALRM, SIG_DFL);
        SignalGuard guard;
        guard.Install();
        guard.SetRestore("<restore plain>", "<restore with shape>", 2, nullptr, -1);
        ::alarm(1);
        for (int i = 0; i < 50; ++i) ::usleep(100000);
        std::fprintf(stderr, "still running\n");
        std::_Exit(0);
      },
      ::testing::KilledBySignal(SIGALRM), "^<restore plain>$");
  EXPECT_EXIT(
      {
        SetHandler(SIGPIPE, SIG_DFL);
        SignalGuard guard;
        guard.Install();
        guard.SetRestore("<restore plain>", "<restore with shape>", 2, nullptr, -1);
        int ends[2];
        if (::pipe(ends) != 0) std::_Exit(2);
        ::close(ends[0]);
        const ssize_t ignored = ::write(ends[1], "x", 1);  // no reader: SIGPIPE
        static_cast<void>(ignored);
        std::fprintf(stderr, "still running\n");
        std::_Exit(0);
      },
      ::testing::KilledBySignal(SIGPIPE), "^<restore plain>$");
}

// Writes across a file size limit of 4096 bytes with the guard installed
// and reports what the writes gave and whether SIGXFSZ is default again
// after Uninstall.
void WriteAcrossTheSizeLimit() {
  SetHandler(SIGXFSZ, SIG_DFL);
  char name[] = "/tmp/verbed-fsize-XXXXXX";
  const int fd = ::mkstemp(name);
  if (fd < 0) std::_Exit(2);
  ::unlink(name);
  rlimit limit{};
  limit.rlim_cur = limit.rlim_max = 4096;
  if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) std::_Exit(3);
  SignalGuard guard;
  guard.Install();
  const std::string bytes(8192, 'x');
  const ssize_t first = ::pwrite(fd, bytes.data(), bytes.size(), 0);  // stops at the limit
  const ssize_t second = ::pwrite(fd, bytes.data(), bytes.size(), 4096);
  const int error = errno;
  guard.Uninstall();
  const bool back = Disposition(SIGXFSZ).sa_handler == SIG_DFL;
  std::fprintf(stderr, "%zd %zd %s %s\n", first, second, error == EFBIG ? "EFBIG" : "other",
               back ? "restored" : "still ignored");
  std::_Exit(0);
}

// Past the file size limit a write fails with EFBIG instead of the signal
// killing the program halfway through a file.
TEST(SignalGuardDeathTest, TheFileSizeLimitFailsTheWriteInstead) {
  EXPECT_EXIT(WriteAcrossTheSizeLimit(), ::testing::ExitedWithCode(0), "^4096 -1 EFBIG restored\n$");
}

TEST(SignalGuardDeathTest, SignalsIgnoredFromTheStartStayIgnored) {
  for (const int signal_number : {SIGUSR1, SIGPIPE, SIGALRM, SIGRTMIN}) {
    EXPECT_EXIT(
        {
          SetHandler(signal_number, SIG_IGN);
          SignalGuard guard;
          guard.Install();
          guard.SetRestore("<restore plain>", "<restore with shape>", 2, nullptr, -1);
          raise(signal_number);
          std::fprintf(stderr, "still running\n");
          std::_Exit(3);
        },
        ::testing::ExitedWithCode(3), "^still running\n$")
        << signal_number;
  }
}

TEST(SignalGuardDeathTest, AChangedCursorShapeIsResetToo) {
  EXPECT_EXIT(
      {
        SetHandler(SIGTERM, SIG_DFL);
        SignalGuard guard;
        guard.Install();
        guard.SetRestore("<restore plain>", "<restore with shape>", 2, nullptr, -1);
        guard.NoteShapeChanged();
        raise(SIGTERM);
        std::_Exit(0);
      },
      ::testing::KilledBySignal(SIGTERM), "^<restore with shape>$");
}

TEST(SignalGuardDeathTest, AnEarlierCrashHandlerStillRuns) {
  EXPECT_EXIT(
      {
        SetHandler(SIGSEGV, ChainedHandler);
        SignalGuard guard;
        guard.Install();
        guard.SetRestore("<restore plain>", "<restore with shape>", 2, nullptr, -1);
        raise(SIGSEGV);
        std::_Exit(0);
      },
      ::testing::ExitedWithCode(7), "<restore plain>chained handler");
}

TEST(SignalGuardDeathTest, AHangUpIgnoredFromTheStartStaysIgnored) {
  EXPECT_EXIT(
      {
        SetHandler(SIGHUP, SIG_IGN);
        SignalGuard guard;
        guard.Install();
        guard.SetRestore("<restore plain>", "<restore with shape>", 2, nullptr, -1);
        raise(SIGHUP);
        std::fprintf(stderr, "still running\n");
        std::_Exit(3);
      },
      ::testing::ExitedWithCode(3), "^still running\n$");
}

// A pseudo-terminal whose slave side stands for the user's terminal.
class PseudoTerminal {
 public:
  PseudoTerminal() {
    master_ = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (master_ >= 0 && ::grantpt(master_) == 0 && ::unlockpt(master_) == 0)
      slave_ = ::open(::ptsname(master_), O_RDWR | O_NOCTTY);
  }
  ~PseudoTerminal() {
    if (slave_ >= 0) ::close(slave_);
    if (master_ >= 0) ::close(master_);
  }
  PseudoTerminal(const PseudoTerminal&) = delete;
  PseudoTerminal& operator=(const PseudoTerminal&) = delete;
  int slave() const { return slave_; }

 private:
  int master_ = -1;
  int slave_ = -1;
};

TEST(SignalGuardDeathTest, TheTerminalModeComesBack) {
  PseudoTerminal pty;
  ASSERT_GE(pty.slave(), 0);
  termios cooked{};
  ASSERT_EQ(tcgetattr(pty.slave(), &cooked), 0);
  cooked.c_lflag |= ICANON | ECHO | ISIG;
  ASSERT_EQ(tcsetattr(pty.slave(), TCSANOW, &cooked), 0);
  termios raw_mode = cooked;
  raw_mode.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ISIG);
  const int slave = pty.slave();
  EXPECT_EXIT(
      {
        SetHandler(SIGTERM, SIG_DFL);
        SignalGuard guard;
        guard.Install();
        guard.SetRestore("", "", 2, &cooked, slave);
        tcsetattr(slave, TCSANOW, &raw_mode);
        raise(SIGTERM);
        std::_Exit(0);
      },
      ::testing::KilledBySignal(SIGTERM), "");
  termios after{};
  ASSERT_EQ(tcgetattr(pty.slave(), &after), 0);
  EXPECT_EQ(after.c_lflag & (ICANON | ECHO | ISIG), static_cast<tcflag_t>(ICANON | ECHO | ISIG));
}

TEST(SignalGuardTest, AStopRestoresAndTheResumeIsReported) {
  int out[2];
  ASSERT_EQ(::pipe(out), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::close(out[0]);
    // A group of its own whose parent is in another group of the session:
    // never orphaned, so the kernel does not discard the stop (as it would
    // when the tests run detached from any terminal).
    ::setpgid(0, 0);
    SetHandler(SIGTSTP, SIG_DFL);
    SignalGuard guard;
    guard.Install();
    guard.SetRestore("<restore>", "<restore>", out[1], nullptr, -1);
    raise(SIGTSTP);
    // Continued.
    const bool resumed = Readable(guard.wake_fd()) && guard.TakeEvents().resumed;
    ::_exit(resumed ? 0 : 1);
  }
  ::close(out[1]);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, WUNTRACED), child);
  ASSERT_TRUE(WIFSTOPPED(status));
  char text[32] = {};
  const ssize_t n = ::read(out[0], text, sizeof text - 1);
  EXPECT_EQ(std::string(text, n > 0 ? static_cast<std::size_t>(n) : 0), "<restore>");
  ::kill(child, SIGCONT);
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ::close(out[0]);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
}  // namespace host

namespace host {
namespace {

// A SIGTERM that another process sends with kill(2), as a user's `kill`
// does, carries SI_USER and no fault to come back: the guard must send it
// on itself (raise() alone would not show this, its code is SI_TKILL).
TEST(SignalGuardDeathTest, ASigtermSentByAnotherProcessIsHandedOn) {
  EXPECT_EXIT(
      {
        SetHandler(SIGTERM, SIG_DFL);
        SignalGuard guard;
        guard.Install();
        guard.SetRestore("<restore plain>", "<restore with shape>", 2, nullptr, -1);
        const pid_t target = ::getpid();
        const pid_t sender = ::fork();
        if (sender == 0) {
          ::kill(target, SIGTERM);
          ::_exit(0);
        }
        for (int i = 0; i < 300; ++i) ::usleep(10000);  // the signal ends this at once
        std::fprintf(stderr, "still running\n");
        std::_Exit(0);
      },
      ::testing::KilledBySignal(SIGTERM), "^<restore plain>$");
}

// A signal that would end the program during a held save waits for the
// release, then takes its course with the terminal restored; nested holds
// release at the last.  The crash signals are never held.
TEST(SignalGuardDeathTest, AHeldSignalEndsTheProgramOnlyWhenTheLastHoldEnds) {
  for (const int signal_number : {SIGTERM, SIGHUP, SIGQUIT, SIGUSR1, SIGALRM, SIGPIPE}) {
    EXPECT_EXIT(
        {
          SetHandler(signal_number, SIG_DFL);
          SignalGuard guard;
          guard.Install();
          guard.SetRestore("<restore plain>", "<restore with shape>", 2, nullptr, -1);
          guard.HoldEndingSignals();
          guard.HoldEndingSignals();
          ::kill(::getpid(), signal_number);
          std::fprintf(stderr, "[saved]");
          guard.ReleaseEndingSignals();
          std::fprintf(stderr, "[inner released]");
          guard.ReleaseEndingSignals();
          std::fprintf(stderr, "still running\n");
          std::_Exit(0);
        },
        ::testing::KilledBySignal(signal_number), "^\\[saved\\]\\[inner released\\]<restore plain>$")
        << signal_number;
  }
  EXPECT_EXIT(
      {
        SetHandler(SIGSEGV, SIG_DFL);
        SignalGuard guard;
        guard.Install();
        guard.SetRestore("<restore plain>", "<restore with shape>", 2, nullptr, -1);
        guard.HoldEndingSignals();
        raise(SIGSEGV);
        std::fprintf(stderr, "still running\n");
        std::_Exit(0);
      },
      ::testing::KilledBySignal(SIGSEGV), "^<restore plain>$");
}

}  // namespace
}  // namespace host
