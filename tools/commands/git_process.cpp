/*
 * Runs git as a child process and collects what it prints. GitLine builds on RunGit and reduces
 * the output to one value, so a caller can tell a failed lookup (nullopt) from an empty answer.
 * Nothing is kept between calls.
 */
#include "tools/commands/git_process.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "tools/model/tool_error.h"

extern char** environ;

namespace tools {

GitOutput RunGit(const std::vector<std::string>& args, bool quiet) {
  std::vector<std::string> words{"git"};
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv;
  // These pointers lead into `words`, which must stay unchanged until the spawn.
  for (auto& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);

  int pipe_fds[2];
  if (::pipe2(pipe_fds, O_CLOEXEC) != 0) throw ToolError(std::string("cannot run git: ") + std::strerror(errno));
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], STDOUT_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  if (quiet) posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  pid_t child = 0;
  const int spawned = ::posix_spawnp(&child, "git", &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(pipe_fds[1]);
  // posix_spawnp returns the error number itself; errno is not used.
  if (spawned != 0) {
    ::close(pipe_fds[0]);
    throw ToolError(std::string("cannot run git: ") + std::strerror(spawned));
  }
  GitOutput output;
  char buffer[65536];
  // The pipe is drained before waitpid, since a child blocked on a full pipe would never exit. End
  // of file arrives only because the parent has closed its own write end.
  for (;;) {
    const ssize_t n = ::read(pipe_fds[0], buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    output.out.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(pipe_fds[0]);
  int status = 0;
  while (::waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) throw ToolError(std::string("git: ") + std::strerror(errno));
  }
  // A child ended by a signal gives -1, which a test for 0 counts as failure.
  output.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return output;
}

std::optional<std::string> GitLine(const std::vector<std::string>& args) {
  GitOutput output = RunGit(args);
  if (output.status != 0) return std::nullopt;
  if (!output.out.empty() && output.out.back() == '\n') output.out.pop_back();
  return output.out;
}

}  // namespace tools
