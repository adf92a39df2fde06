#include "host/signal_guard.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>
#include <system_error>
#include <utility>
#include <vector>

#include "host/write_all.h"

namespace host {

std::atomic<SignalGuard*> SignalGuard::active_{nullptr};

namespace {

// Faults raised by the instruction that runs: they come again when the
// handler returns, so they need not be sent again.
bool IsCrash(int signal_number) {
  return signal_number == SIGSEGV || signal_number == SIGBUS || signal_number == SIGFPE || signal_number == SIGILL ||
         signal_number == SIGABRT;
}

// Every signal whose default action ends (or stops) the program.
std::vector<int> EndingSignals() {
  std::vector<int> list = {SIGTERM, SIGHUP, SIGQUIT, SIGTSTP, SIGUSR1, SIGUSR2, SIGALRM, SIGPIPE, SIGVTALRM,
                           SIGPROF, SIGXCPU, SIGIO,   SIGSYS,  SIGTRAP, SIGSEGV, SIGBUS,  SIGFPE,  SIGILL,
                           SIGABRT};
#ifdef SIGPWR
  list.push_back(SIGPWR);
#endif
#ifdef SIGSTKFLT
  list.push_back(SIGSTKFLT);
#endif
  for (int signal_number = SIGRTMIN; signal_number <= SIGRTMAX; ++signal_number) list.push_back(signal_number);
  return list;
}

void SetDefault(int signal_number) {
  struct sigaction action{};
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  sigaction(signal_number, &action, nullptr);
}

// Blocks every signal for the life of the object.
class SignalBlock {
 public:
  SignalBlock() {
    sigset_t all;
    sigfillset(&all);
    sigprocmask(SIG_BLOCK, &all, &previous_);
  }
  ~SignalBlock() { sigprocmask(SIG_SETMASK, &previous_, nullptr); }
  SignalBlock(const SignalBlock&) = delete;
  SignalBlock& operator=(const SignalBlock&) = delete;

 private:
  sigset_t previous_;
};

}  // namespace

SignalGuard::~SignalGuard() {
  if (holds_ > 0) sigprocmask(SIG_SETMASK, &mask_before_hold_, nullptr);
  Uninstall();
}

void SignalGuard::HoldEndingSignals() {
  if (holds_++ > 0) return;
  sigset_t ending;
  sigemptyset(&ending);
  for (const int signal_number : EndingSignals())
    if (!IsCrash(signal_number) && signal_number != SIGTSTP) sigaddset(&ending, signal_number);
  sigaddset(&ending, SIGINT);
  sigprocmask(SIG_BLOCK, &ending, &mask_before_hold_);
}

void SignalGuard::ReleaseEndingSignals() {
  if (holds_ == 0 || --holds_ > 0) return;
  sigprocmask(SIG_SETMASK, &mask_before_hold_, nullptr);
}

void SignalGuard::Install() {
  if (installed_) return;
  SignalGuard* expected = nullptr;
  if (!active_.compare_exchange_strong(expected, this))
    throw std::logic_error("another signal guard is installed");
  if (::pipe2(pipe_, O_NONBLOCK | O_CLOEXEC) != 0) {
    const int error = errno;
    pipe_[0] = pipe_[1] = -1;
    active_.store(nullptr);
    throw std::system_error(error, std::generic_category(), "signal pipe");
  }
  replaced_.fill(false);
  for (const int signal_number : EndingSignals()) {
    struct sigaction& previous = previous_[static_cast<std::size_t>(signal_number)];
    sigaction(signal_number, nullptr, &previous);
    // An ignored signal stays ignored (SIGHUP under nohup), a crash never is.
    const bool ignored = (previous.sa_flags & SA_SIGINFO) == 0 && previous.sa_handler == SIG_IGN;
    if (ignored && !IsCrash(signal_number)) continue;
    struct sigaction action{};
    action.sa_sigaction = &SignalGuard::OnFatal;
    action.sa_flags = SA_SIGINFO | (signal_number == SIGTSTP ? SA_RESTART : 0);
    sigfillset(&action.sa_mask);
    Replace(signal_number, action);
  }
  for (const int signal_number : kEventSignals) {
    struct sigaction action{};
    action.sa_handler = &SignalGuard::OnEvent;
    action.sa_flags = SA_RESTART;
    sigfillset(&action.sa_mask);
    Replace(signal_number, action);
  }
  for (const int signal_number : kIgnoredSignals) {
    struct sigaction action{};
    action.sa_handler = SIG_IGN;
    sigfillset(&action.sa_mask);
    Replace(signal_number, action);
  }
  installed_ = true;
}

void SignalGuard::Replace(int signal_number, const struct sigaction& action) {
  const auto slot = static_cast<std::size_t>(signal_number);
  if (sigaction(signal_number, &action, &previous_[slot]) == 0) replaced_[slot] = true;
}

void SignalGuard::Uninstall() {
  if (!installed_) return;
  for (std::size_t slot = 1; slot < kSlots; ++slot)
    if (replaced_[slot]) sigaction(static_cast<int>(slot), &previous_[slot], nullptr);
  replaced_.fill(false);
  active_.store(nullptr);
  if (read_fd_ >= 0) ::fcntl(read_fd_, F_SETFL, read_flags_);
  read_fd_ = -1;
  ::close(pipe_[0]);
  ::close(pipe_[1]);
  pipe_[0] = pipe_[1] = -1;
  resized_ = 0;
  resumed_ = 0;
  installed_ = false;
}

void SignalGuard::SetRestore(std::string bytes, std::string bytes_with_shape, int output_fd, const termios* mode,
                             int tty_fd) {
  const SignalBlock block;  // the handler never sees half an update
  restore_bytes_ = std::move(bytes);
  restore_bytes_with_shape_ = std::move(bytes_with_shape);
  output_fd_ = output_fd;
  tty_fd_ = tty_fd;
  has_mode_ = mode != nullptr;
  if (mode != nullptr) mode_ = *mode;
}

void SignalGuard::CutShortReadsOn(int fd) {
  int flags = 0;
  if (fd >= 0) {
    flags = ::fcntl(fd, F_GETFL);
    if (flags < 0) fd = -1;
  }
  const SignalBlock block;
  if (read_fd_ >= 0) ::fcntl(read_fd_, F_SETFL, read_flags_);
  read_fd_ = fd;
  read_flags_ = flags & ~O_NONBLOCK;
  if (fd >= 0) ::fcntl(fd, F_SETFL, read_flags_);
}

SignalGuard::Events SignalGuard::TakeEvents() {
  Events events;
  if (!installed_) return events;
  // Blocking again before the flags are taken: an event that comes after
  // this sets the descriptor non-blocking once more.
  if (read_fd_ >= 0) ::fcntl(read_fd_, F_SETFL, read_flags_);
  char drain[64];
  while (::read(pipe_[0], drain, sizeof drain) > 0) {
  }
  const SignalBlock block;
  events.resized = resized_ != 0;
  events.resumed = resumed_ != 0;
  resized_ = 0;
  resumed_ = 0;
  return events;
}

void SignalGuard::Restore() {
  const std::string& bytes = shape_changed_ != 0 ? restore_bytes_with_shape_ : restore_bytes_;
  if (output_fd_ >= 0) WriteAll(output_fd_, bytes.data(), bytes.size());
  if (has_mode_) tcsetattr(tty_fd_, TCSANOW, &mode_);
}

void SignalGuard::Wake(char what) {
  if (read_fd_ >= 0) ::fcntl(read_fd_, F_SETFL, read_flags_ | O_NONBLOCK);
  if (pipe_[1] >= 0) {
    const ssize_t ignored = ::write(pipe_[1], &what, 1);  // a full pipe already wakes the host
    static_cast<void>(ignored);
  }
}

void SignalGuard::StopForTerminalStop() {
  struct sigaction mine{};
  SetDefault(SIGTSTP);
  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, SIGTSTP);
  sigset_t previous_mask;
  sigprocmask(SIG_UNBLOCK, &stop, &previous_mask);
  raise(SIGTSTP);  // stops here until continued
  sigprocmask(SIG_SETMASK, &previous_mask, nullptr);
  mine.sa_sigaction = &SignalGuard::OnFatal;
  mine.sa_flags = SA_SIGINFO | SA_RESTART;
  sigfillset(&mine.sa_mask);
  sigaction(SIGTSTP, &mine, nullptr);
  resumed_ = 1;
  Wake('C');
}

void SignalGuard::OnFatal(int signal_number, siginfo_t* info, void*) {
  const int saved_errno = errno;
  SignalGuard* const guard = active_.load();
  if (guard == nullptr) {
    SetDefault(signal_number);
    raise(signal_number);
    errno = saved_errno;
    return;
  }
  guard->Restore();
  if (signal_number == SIGTSTP) {
    guard->StopForTerminalStop();
    errno = saved_errno;
    return;
  }
  // Hand the signal on: to the handler that was there before (a sanitizer's,
  // say), otherwise to the default action.
  struct sigaction next = guard->previous_[static_cast<std::size_t>(signal_number)];
  const bool has_handler = (next.sa_flags & SA_SIGINFO) != 0 ||
                           (next.sa_handler != SIG_DFL && next.sa_handler != SIG_IGN);
  if (!has_handler) {
    next = {};
    next.sa_handler = SIG_DFL;
    sigemptyset(&next.sa_mask);
  }
  sigaction(signal_number, &next, nullptr);
  // A fault raised by the kernel (its code is positive) comes again when the
  // handler returns; any other signal (sent, or a timer's, a pipe's, a
  // limit's) has to be sent again.  Either way it arrives once this handler
  // has returned and unblocked it.
  const bool recurs = IsCrash(signal_number) && signal_number != SIGABRT && info != nullptr && info->si_code > 0;
  if (!recurs) raise(signal_number);
  errno = saved_errno;
}

void SignalGuard::OnEvent(int signal_number) {
  const int saved_errno = errno;
  SignalGuard* const guard = active_.load();
  if (guard != nullptr) {
    if (signal_number == SIGWINCH) guard->resized_ = 1;
    if (signal_number == SIGCONT) guard->resumed_ = 1;
    guard->Wake(signal_number == SIGWINCH ? 'W' : 'C');
  }
  errno = saved_errno;
}

}  // namespace host
