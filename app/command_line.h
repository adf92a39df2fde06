#pragma once
// verbed's command line: `verbed [DIR]`, --help and --version, in the
// conventions of GNU programs.
#include <string>
#include <vector>

namespace app {

struct CommandLine {
  enum class Action { kRun, kHelp, kVersion, kUsageError };
  Action action = Action::kRun;
  std::string folder = ".";  // where the data files are
  std::string problem;       // kUsageError: what is wrong
};

// `args` without the program name.
CommandLine ParseCommandLine(const std::vector<std::string>& args);

std::string HelpText();
std::string VersionText();
// The lines on standard error for a usage error.
std::string UsageErrorText(const std::string& problem);

// Exit status of a usage error.
inline constexpr int kUsageStatus = 2;

}  // namespace app
