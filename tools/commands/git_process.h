#pragma once
// git run as a child with an argument vector (never through a shell, so a
// path is never read as shell text): its standard output and exit status.
#include <optional>
#include <string>
#include <vector>

namespace tools {

struct GitOutput {
  int status = -1;  // the exit status; -1 when it did not exit normally
  std::string out;
};

// `git args...` in the current folder, its standard error passed through
// when `quiet` is false.  Throws ToolError when git cannot be started.
GitOutput RunGit(const std::vector<std::string>& args, bool quiet = true);

// The output without its last newline when git succeeded, else nullopt.
std::optional<std::string> GitLine(const std::vector<std::string>& args);

}  // namespace tools
