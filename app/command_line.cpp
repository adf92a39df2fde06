/*
 * Reads the arguments once, left to right, into one CommandLine value, and builds the texts for
 * help, version and usage errors. Nothing is printed and no folder is touched here; the caller
 * acts on the returned action. The first help or version option, or the first error, ends the
 * pass, so later arguments go unexamined.
 */
#include "app/command_line.h"

namespace app {
namespace {
constexpr const char* kProgram = "verbed";
}

CommandLine ParseCommandLine(const std::vector<std::string>& args) {
  CommandLine line;
  bool options_done = false;
  bool have_folder = false;
  for (const std::string& arg : args) {
    // A lone "-" and an empty argument count as operands. After "--" everything does, so `--
    // --help` names a folder.
    const bool operand = options_done || arg.empty() || arg[0] != '-' || arg == "-";
    if (operand) {
      // Tested before emptiness, so an empty second operand is reported as extra.
      if (have_folder) {
        line.action = CommandLine::Action::kUsageError;
        line.problem = "extra operand '" + arg + "'";
        return line;
      }
      if (arg.empty()) {
        line.action = CommandLine::Action::kUsageError;
        line.problem = "the folder name is empty";
        return line;
      }
      line.folder = arg;
      have_folder = true;
    } else if (arg == "--") {
      options_done = true;
    } else if (arg == "--help") {
      line.action = CommandLine::Action::kHelp;
      return line;
    } else if (arg == "--version") {
      line.action = CommandLine::Action::kVersion;
      return line;
    } else {
      line.action = CommandLine::Action::kUsageError;
      // A long option is quoted whole, a short one by its first character: "-xyz" reports 'x'.
      line.problem = arg.starts_with("--") ? "unrecognized option '" + arg + "'"
                                           : "invalid option -- '" + arg.substr(1, 1) + "'";
      return line;
    }
  }
  return line;
}

std::string HelpText() {
  return "Usage: verbed [DIR]\n"
         "Edit the verb dictionary in \"verblist.vrb\" and \"Verbnote.vrb\" in the current\n"
         "folder, or in DIR.\n"
         "\n"
         "      --help     display this help and exit\n"
         "      --version  output version information and exit\n"
         "\n"
         "The editor needs a terminal of at least 80x24.  Its keys are shown on its\n"
         "screen; verbed(1) describes them.\n"
         "\n"
         "Exit status: 0 when the editor ended normally; 2 for a usage error or a DIR\n"
         "that is not a folder; 255 after an error stop.\n";
}

std::string VersionText() { return std::string(kProgram) + " " + VERBED_VERSION + "\n"; }

std::string UsageErrorText(const std::string& problem) {
  return std::string(kProgram) + ": " + problem + "\nUsage: verbed [DIR]\nTry '" + kProgram +
         " --help' for more information.\n";
}

}  // namespace app
