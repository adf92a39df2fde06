// verbed: the verb dictionary editor.  `verbed [DIR]` works on
// "verblist.vrb" and "Verbnote.vrb" in DIR, by default the current folder.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "console/error_report.h"
#include "console/file_channels.h"
#include "console/folder_lock.h"
#include "console/pc.h"
#include "editor/editor.h"
#include "editor/exit_pass.h"
#include "host/terminal_host.h"

namespace {

std::string InFolder(const std::string& folder, const std::string& name) {
  return folder == "." ? name : folder + (folder.ends_with('/') ? "" : "/") + name;
}

std::string Count(int32_t n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

// What the exit pass did: the terminal's own screen is back, and the pass's
// progress lines went with the program's.
std::string ExitPassLine(const editor::ExitPass::Summary& summary, const std::string& folder) {
  return "verbed: " + Count(summary.kept, "entry", "entries") + " sorted, " +
         Count(summary.cut, "deleted entry", "deleted entries") + " cut; the previous list is in " +
         InFolder(folder, editor::ExitPass::kBackupFile);
}

// A folder as the user named it, or one the data files lead to from there.
std::string FolderName(const std::string& folder, const std::string& inside = ".") {
  if (inside == "." ) return folder == "." ? "this folder" : "the folder " + folder;
  return "the folder " + (inside[0] == '/' ? inside : InFolder(folder, inside));
}

std::string FolderBusyLine(const std::string& folder, const console::DataFoldersLock& busy) {
  std::string line = "verbed: another editor holds " + FolderName(folder, busy.busy_folder.empty() ? "." : busy.busy_folder);
  if (busy.holder > 0) line += " (process " + std::to_string(busy.holder) + ")";
  return line;
}

std::string UnfinishedCompactLine(const std::string& folder) {
  return "verbed: a compact of " + FolderName(folder) + " was cut short; `verbtool compact` finishes the job";
}

// A path as the shell takes it back in a command: quoted only where it
// must be, and never read as an option.
std::string PathWord(const std::string& path) {
  const std::string word = path[0] == '-' ? "./" + path : path;
  if (word.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789/._-+,:@%=") ==
      std::string::npos)
    return word;
  std::string quoted = "'";
  for (const char c : word) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

// A data file the editor's start did not find (the run ended at once with a
// blank screen): why, as the folder shows it now, and the command that
// gives the editor something to open.
std::string MissingFileLine(const std::string& folder, const std::string& missing) {
  const int folder_fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder_fd < 0) return "verbed: " + FolderName(folder) + " cannot be read: " + std::strerror(errno);
  const auto present = [folder_fd](const std::string& name, int& error) {
    struct stat st{};
    if (::fstatat(folder_fd, name.c_str(), &st, 0) != 0) {
      error = errno;
      // A symbolic link whose file is gone.
      if (error == ENOENT && ::fstatat(folder_fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) error = ENOLINK;
      return false;
    }
    error = S_ISREG(st.st_mode) ? 0 : S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
    return error == 0;
  };
  int error = ENOENT;
  const bool list_missing = missing == editor::kVerbListFile;
  const std::string other = list_missing ? editor::kNotesFile : editor::kVerbListFile;
  int other_error = 0;
  const bool other_present = list_missing ? present(other, other_error) : true;
  present(missing, error);
  int backup_error = 0;
  const bool backup_present = list_missing && present(editor::ExitPass::kBackupFile, backup_error);
  ::close(folder_fd);
  const bool both_missing = list_missing && !other_present && other_error == ENOENT;
  const std::string path = InFolder(folder, missing);
  const std::string in = " in " + FolderName(folder);
  std::string line = "verbed: ";
  switch (error) {
    case 0:  // there now: it was not when the editor looked
    case ENOENT:
      line += both_missing ? std::string(editor::kVerbListFile) + " and " + editor::kNotesFile + " are missing" + in
                  : missing + " is missing" + in;
      break;
    case ENOLINK:
      return line + path + " is a symbolic link to a file that does not exist";
    case EINVAL:
      return line + path + " is not a regular file";
    default:
      // The folder can be listed but not searched, say.
      return line + path + ": " + std::strerror(error);
  }
  const std::string verbtool =
      folder == "." ? "verbtool" : "verbtool -C " + PathWord(folder);
  if (both_missing)
    return line + "; `" + verbtool + " import FILE` makes a dictionary from a TSV, CSV or JSON file, `" + verbtool +
           " import /dev/null` an empty one";
  // The exit pass's backup pairs with the notes file as it is.
  if (list_missing && backup_present) {
    const std::string backup = InFolder(folder, editor::ExitPass::kBackupFile);
    return line + "; the list before the last exit pass is in " + backup + " (`cp " + PathWord(backup) + " " +
           PathWord(path) + "` brings it back), `" + verbtool + " import --force FILE` makes a new dictionary (replacing " +
           other + ")";
  }
  if (list_missing)
    return line + "; `" + verbtool + " import --force FILE` makes a new dictionary, `" + verbtool +
           " import --force /dev/null` an empty one (either replaces " + other + ")";
  return line + " (" + other + " is there); `touch " + PathWord(path) +
         "` gives the list an empty notes file, `" + verbtool + " import --force FILE` makes a new dictionary";
}

bool SameLocation(console::Location a, console::Location b) {
  return a.segment == b.segment && a.offset == b.offset;
}

}  // namespace

int main(int argc, char** argv) {
  const app::CommandLine command_line =
      app::ParseCommandLine(std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc));
  switch (command_line.action) {
    case app::CommandLine::Action::kHelp:
      std::fputs(app::HelpText().c_str(), stdout);
      return std::fflush(stdout) == 0 ? 0 : 1;
    case app::CommandLine::Action::kVersion:
      std::fputs(app::VersionText().c_str(), stdout);
      return std::fflush(stdout) == 0 ? 0 : 1;
    case app::CommandLine::Action::kUsageError:
      std::fputs(app::UsageErrorText(command_line.problem).c_str(), stderr);
      return app::kUsageStatus;
    case app::CommandLine::Action::kRun:
      break;
  }
  const std::string& folder = command_line.folder;
  struct stat folder_status{};
  if (::stat(folder.c_str(), &folder_status) != 0) {
    std::fprintf(stderr, "verbed: %s: %s\n", folder.c_str(), std::strerror(errno));
    return app::kUsageStatus;
  }
  if (!S_ISDIR(folder_status.st_mode)) {
    std::fprintf(stderr, "verbed: %s: %s\n", folder.c_str(), std::strerror(ENOTDIR));
    return app::kUsageStatus;
  }

  host::TerminalHost terminal;
  try {
    terminal.Start();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "verbed: %s\n", e.what());
    return 255;
  }
  int status = 0;
  std::vector<std::string> lines;  // for stderr once the terminal is back
  {
    console::Pc pc(terminal, folder, console::AdapterModel::ForClass(7));
    try {
      editor::Editor editor(pc);
      editor.RunEditor();
      pc.screen().ClearScreen();
      pc.EndProgram();
      terminal.Present(pc);
      if (editor.exit_summary().done) lines.push_back(ExitPassLine(editor.exit_summary(), folder));
      if (editor.missing_file() != nullptr) lines.push_back(MissingFileLine(folder, editor.missing_file()));
    } catch (const console::ErrorStop& stop) {
      lines.push_back(stop.ReportLine());
      if (SameLocation(stop.where(), console::FileChannels::kFolderBusyStop))
        lines.push_back(FolderBusyLine(folder, pc.files().busy()));
      if (SameLocation(stop.where(), editor::DataFiles::kUnfinishedCompactStop))
        lines.push_back(UnfinishedCompactLine(folder));
      status = 255;
      try {
        console::ShowErrorStop(pc, stop);
      } catch (const std::exception&) {
        // The console itself failed; the report still reaches stderr below.
      }
    } catch (const std::bad_alloc&) {
      // Outside the editor's run (which makes this the error stop itself).
      const console::ErrorStop stop(console::messages::kOutOfMemory, editor::Editor::kOutOfMemoryStop);
      lines.push_back(stop.ReportLine());
      status = 255;
      try {
        console::ShowErrorStop(pc, stop);
      } catch (const std::exception&) {
      }
    }
  }
  terminal.Stop();
  // The screen is gone with the terminal's alternate screen: say it again.
  for (const std::string& line : lines) std::fprintf(stderr, "%s\n", line.c_str());
  return status;
}
