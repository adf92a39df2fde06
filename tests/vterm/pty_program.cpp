#include "vterm/pty_program.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <thread>

namespace host {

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
