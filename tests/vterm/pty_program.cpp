#include "vterm/pty_program.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <thread>

namespace host {
namespace {

// In the child of forkpty, the session leader: starts the program in a
// foreground process group of its own and waits for it, as a shell does
// with a job.  Ends with the program's status.  Only async-signal-safe calls.
[[noreturn]] void RunAsJob(char* const argv[], char* const envp[]) {
  const pid_t job = ::fork();
  if (job < 0) ::_exit(125);
  if (job == 0) {
    ::setpgid(0, 0);
    // Taking the terminal from a background group would stop on SIGTTOU.
    struct sigaction ignore{};
    ignore.sa_handler = SIG_IGN;
    struct sigaction before{};
    ::sigaction(SIGTTOU, &ignore, &before);
    ::tcsetpgrp(STDIN_FILENO, ::getpid());
    ::sigaction(SIGTTOU, &before, nullptr);
    ::execve(argv[0], argv, envp);
    ::_exit(127);
  }
  ::setpgid(job, job);
  int raw = 0;
  while (::waitpid(job, &raw, 0) < 0) {
    if (errno != EINTR) ::_exit(125);
  }
  ::_exit(WIFSIGNALED(raw) ? 128 + WTERMSIG(raw) : WEXITSTATUS(raw));
}

}  // namespace

PtyProgram::PtyProgram(const Options& options) {
  // Everything the child needs is made before the fork: between fork and
  // exec only async-signal-safe calls are allowed.
  std::vector<char*> argv = {const_cast<char*>(options.program.c_str()), nullptr};
  std::vector<char*> envp;
  for (const std::string& variable : options.environment) envp.push_back(const_cast<char*>(variable.c_str()));
  envp.push_back(nullptr);

  winsize size{};
  size.ws_row = options.rows;
  size.ws_col = options.columns;
  pid_ = ::forkpty(&master_, nullptr, nullptr, &size);
  if (pid_ < 0) throw std::runtime_error(std::string("forkpty: ") + std::strerror(errno));
  if (pid_ == 0) {
    if (::chdir(options.folder.c_str()) != 0) ::_exit(126);
    if (options.as_job) RunAsJob(argv.data(), envp.data());
    ::execve(argv[0], argv.data(), envp.data());
    ::_exit(127);
  }
  ::fcntl(master_, F_SETFD, FD_CLOEXEC);
}

PtyProgram::~PtyProgram() {
  if (!status_) {
    ::kill(pid_, SIGKILL);
    int ignored = 0;
    ::waitpid(pid_, &ignored, 0);
  }
  if (master_ >= 0) ::close(master_);
}

PtyProgram::ReadResult PtyProgram::Read(std::chrono::milliseconds wait, std::string& bytes) {
  pollfd ready{master_, POLLIN, 0};
  const int n = ::poll(&ready, 1, static_cast<int>(wait.count()));
  if (n < 0) return errno == EINTR ? ReadResult::kNothing : ReadResult::kClosed;
  if (n == 0) return ReadResult::kNothing;
  char buffer[8192];
  const ssize_t got = ::read(master_, buffer, sizeof buffer);
  if (got > 0) {
    bytes.append(buffer, static_cast<std::size_t>(got));
    return ReadResult::kData;
  }
  if (got < 0 && (errno == EINTR || errno == EAGAIN)) return ReadResult::kNothing;
  // Linux answers EIO once the last descriptor of the other side is closed.
  return ReadResult::kClosed;
}

void PtyProgram::Write(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(master_, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      throw std::runtime_error(std::string("write to the terminal: ") + std::strerror(errno));
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

void PtyProgram::Resize(unsigned short rows, unsigned short columns) {
  winsize size{};
  size.ws_row = rows;
  size.ws_col = columns;
  if (::ioctl(master_, TIOCSWINSZ, &size) != 0)
    throw std::runtime_error(std::string("resize the terminal: ") + std::strerror(errno));
}

pid_t PtyProgram::ForegroundGroup() const { return ::tcgetpgrp(master_); }

bool PtyProgram::Mode(struct termios& mode) const {
  // On the master side the mode calls reach the terminal's other side.
  return ::tcgetattr(master_, &mode) == 0;
}

std::string PtyProgram::TerminalName() const {
  char name[128] = {};
  return ::ptsname_r(master_, name, sizeof name) == 0 ? std::string(name) : std::string();
}

std::optional<int> PtyProgram::WaitForExit(std::chrono::milliseconds wait) {
  const auto deadline = std::chrono::steady_clock::now() + wait;
  while (!status_) {
    int raw = 0;
    const pid_t done = ::waitpid(pid_, &raw, WNOHANG);
    if (done == pid_) {
      status_ = WIFSIGNALED(raw) ? 128 + WTERMSIG(raw) : WEXITSTATUS(raw);
      break;
    }
    if (done < 0 && errno != EINTR) throw std::runtime_error(std::string("waitpid: ") + std::strerror(errno));
    if (std::chrono::steady_clock::now() >= deadline) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return status_;
}

}  // namespace host
