/*
 * Connects a git work tree to this program and produces the text that git compares. Setup first
 * checks that no driver of the same name belongs to someone else, then stores the commands in the
 * repository's config, and last adds the attribute and exclude lines that are missing. The stored
 * textconv commands lead back to the two functions at the end: one prints a list with its notes
 * joined in, the other prints the notes with byte positions. Both build their text whole in memory
 * before writing it.
 */
#include "tools/commands/git_setup_command.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <ostream>
#include <sstream>
#include <vector>

#include "editor/verb_record.h"
#include "tools/commands/entry_lines.h"
#include "tools/commands/git_notes_lookup.h"
#include "tools/commands/git_process.h"
#include "tools/commands/merge_report.h"
#include "tools/model/data_image.h"
#include "tools/model/escaped_text.h"
#include "tools/model/plain_file.h"
#include "tools/model/tool_error.h"

namespace tools {
namespace {

// One word for git's shell: single quotes, a quote inside as '\''.
std::string ShellWord(const std::string& word) {
  std::string quoted = "'";
  // The shell knows no escape inside single quotes, so a quote closes the word, is added escaped,
  // and the word opens again.
  for (const char c : word) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

// The /proc link gives an absolute path, so the commands stored in git's config work from any
// folder. readlink adds no terminating NUL; the length it returns bounds the string.
std::string ThisProgram() {
  char path[PATH_MAX];
  const ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
  if (n <= 0) throw ToolError(std::string("cannot tell where verbtool itself is: ") + std::strerror(errno));
  return std::string(path, static_cast<std::size_t>(n));
}

// Only a missing file counts as empty. Any other failure to open throws, so that the caller does
// not replace a file it could not read with just its own few lines.
std::string ReadIfPresent(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ENOENT) return {};
    throw ToolError(path + ": " + std::strerror(errno));
  }
  ::close(fd);
  return ReadPlainFile(path);
}

// Adds the lines that `text` lacks; returns whether it added any.
bool AddLines(std::string& text, const std::vector<std::string>& lines) {
  bool added = false;
  for (const auto& line : lines) {
    // The newline put before the text lets its first line match like the others, and only whole
    // lines count: "b" is not found in "ab\n" and so is added.
    if (("\n" + text).find("\n" + line + "\n") != std::string::npos) continue;
    // An unterminated last line is closed first, or the new line would run on from it: "x" and
    // then "y" gives "x\ny\n".
    if (!text.empty() && text.back() != '\n') text += '\n';
    text += line + "\n";
    added = true;
  }
  return added;
}

}  // namespace

int RunGitSetup(const std::string& folder, std::ostream& out) {
  // Inside a .git folder git prints "false" and still exits with 0, so the printed word is tested,
  // not the status.
  if (RunGit({"-C", folder, "rev-parse", "--is-inside-work-tree"}).out != "true\n")
    throw ToolError(folder + ": not inside a git work tree");
  const std::string program = ShellWord(ThisProgram());
  struct Setting {
    std::string key, value;
  };
  const std::vector<Setting> settings = {
      {"diff.verbtool.textconv", program + " git-textconv"},
      {"diff.verbtool-notes.textconv", program + " git-textconv --notes"},
      {"merge.verbtool.name", kGitDriverName},
      {"merge.verbtool.driver", program + " git-merge-driver %O %A %B %P"},
      {"merge.verbtool-notes.name", kGitDriverName},
      {"merge.verbtool-notes.driver", program + " git-merge-driver --notes %O %A %B %P"},
  };
  // Ours is told by its name (merge) or by running git-textconv (diff).
  for (const char* driver : {"verbtool", "verbtool-notes"}) {
    const auto name = GitLine({"-C", folder, "config", "--local", std::string("merge.") + driver + ".name"});
    const auto command = GitLine({"-C", folder, "config", "--local", std::string("merge.") + driver + ".driver"});
    // A command without a name is refused too, since an absent name compares unequal to the
    // constant. With neither set, the driver's name is free.
    if ((name || command) && name != kGitDriverName)
      throw ToolError(std::string("git already has a merge driver \"") + driver +
                      "\" that verbtool did not write; nothing changed");
    const auto textconv = GitLine({"-C", folder, "config", "--local", std::string("diff.") + driver + ".textconv"});
    // The program path in front may differ from today's, so only the subcommand is looked for; the
    // write below then stores the current path.
    if (textconv && textconv->find(" git-textconv") == std::string::npos)
      throw ToolError(std::string("git already has a diff driver \"") + driver +
                      "\" that verbtool did not write; nothing changed");
  }
  // Both drivers have passed the checks before the first write. git's standard error is let
  // through here, so its own reason appears beside ours.
  for (const auto& setting : settings)
    if (RunGit({"-C", folder, "config", "--local", setting.key, setting.value}, false).status != 0)
      throw ToolError("git config " + setting.key + " failed");

  const std::string attributes_path = folder + "/.gitattributes";
  std::string attributes = ReadIfPresent(attributes_path);
  // The leading slash ties a pattern to the folder of this .gitattributes. With -text git converts
  // no line ends, which would shift the byte positions the windows count by.
  if (AddLines(attributes, {std::string("/") + editor::kVerbListFile + " -text diff=verbtool merge=verbtool",
                            std::string("/") + editor::kNotesFile + " -text diff=verbtool-notes merge=verbtool-notes",
                            std::string("/") + kConflictsFile + " -diff"}))
    ReplacePlainFile(attributes_path, attributes, ".verbtool-new");
  // The conflicts a merge leaves beside the data are not part of it.
  if (const auto exclude = GitLine({"-C", folder, "rev-parse", "--git-path", "info/exclude"})) {
    // git answers relative to the folder it ran in, which -C set, unless the path is absolute.
    const std::string path = exclude->front() == '/' ? *exclude : folder + "/" + *exclude;
    std::string excluded = ReadIfPresent(path);
    if (AddLines(excluded, {kConflictsFile})) ReplacePlainFile(path, excluded, ".verbtool-new");
  }
  out << attributes_path << ": the data files use verbtool's diff and merge drivers\n";
  if (!out.flush()) throw ToolError("write error on standard output");
  return kExitOk;
}

int RunListTextconv(const std::string& path, const Cp437Codec& codec, std::ostream& out) {
  const std::optional<std::string> notes = FindNotesForList(path);
  // With no notes found the image gets an empty notes text, so the loop below prints the stored
  // windows and does not ask for NoteOf.
  const DataImage image = DataImage::FromFiles(ReadPlainFile(path), notes.value_or(""));
  std::string text;
  if (!notes)
    text += std::string("(no ") + editor::kNotesFile + " found beside this " + editor::kVerbListFile +
            " in the work tree, the index or a commit: notes shown as windows)\n";
  for (const auto& record : image.entries) {
    text += EncodeTsvText(record.Verb, codec, TrailingBlanks::kDrop);
    text += '\t';
    text += ShownLetters(record.Flags);
    text += '\t';
    text += EncodeTsvText(record.Definition, codec, TrailingBlanks::kDrop);
    text += '\n';
    if (!notes) {
      if (record.NoteStart != 0 || record.NoteLength != 0) {
        text += "\t| @";
        text += std::to_string(record.NoteStart);
        text += '+';
        text += std::to_string(record.NoteLength);
        text += '\n';
      }
      continue;
    }
    // The note's lines under its entry, so that a changed line shows as one.
    const std::string note = image.NoteOf(record);
    // An empty note prints no line. A note ending in a newline gets one more, empty line: "a\n"
    // prints "| a" and then "| ", so a diff shows when that last newline comes or goes.
    for (std::size_t start = 0; !note.empty();) {
      const std::size_t end = note.find('\n', start);
      text += "\t| ";
      text += EncodeTsvText(std::string_view(note).substr(start, end == std::string::npos ? end : end - start), codec,
                            TrailingBlanks::kEscape);
      text += '\n';
      if (end == std::string::npos) break;
      start = end + 1;
    }
  }
  if (!image.tail.empty()) {
    text += '(';
    text += std::to_string(image.tail.size());
    text += " bytes after the last whole entry)\n";
  }
  out << text;
  if (!out.flush()) throw ToolError("write error on standard output");
  return kExitOk;
}

int RunNotesTextconv(const std::string& path, const Cp437Codec& codec, std::ostream& out) {
  const std::string notes = ReadPlainFile(path);
  std::string text;
  std::size_t line_start = 0;
  // Positions count from 1: "ab\ncd" prints @1 before ab and @4 before cd. A final newline opens
  // no further line, and empty notes print nothing.
  while (line_start < notes.size()) {
    std::size_t end = notes.find('\n', line_start);
    const bool whole = end != std::string::npos;
    if (!whole) end = notes.size();
    // Each line with the position of its first byte, as windows count.
    text += '@';
    text += std::to_string(line_start + 1);
    text += '\t';
    text += EncodeTsvText(std::string_view(notes).substr(line_start, end - line_start), codec, TrailingBlanks::kEscape);
    text += '\n';
    line_start = whole ? end + 1 : end;
  }
  out << text;
  if (!out.flush()) throw ToolError("write error on standard output");
  return kExitOk;
}

}  // namespace tools
