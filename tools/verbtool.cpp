#include "tools/verbtool.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <istream>
#include <iterator>
#include <ostream>
#include <sstream>

#include <CLI/CLI.hpp>

#include "console/host_files.h"
#include "tools/data_check.h"
#include "tools/data_folder.h"
#include "tools/export_formats.h"
#include "tools/folder_source.h"
#include "tools/import_builder.h"
#include "tools/json_format.h"
#include "tools/quote_input.h"
#include "tools/tool_error.h"
#include "tools/tsv_format.h"

namespace tools {
namespace {

constexpr const char* kProgram = "verbtool";
constexpr std::size_t kMostIssuesShown = 50;

class UsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The import file, read whole from its own path (not from the data folder).
std::string ReadInputFile(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) throw ToolError(path + ": " + std::strerror(errno));
  std::string bytes;
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0) {
      if (errno == EINTR) continue;
      const int error = errno;
      ::close(fd);
      throw ToolError(path + ": " + std::strerror(error));
    }
    if (n == 0) break;
    bytes.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return bytes;
}

std::string CommandNames() { return "export, import or check"; }

int Print(const std::string& text, std::ostream& out, std::ostream& err) {
  if (out << text && out.flush()) return kExitOk;
  err << kProgram << ": write error on standard output\n";
  return kExitTrouble;
}

// The command line through CLI11.  Options of the whole program (-C) may
// also follow the command; each command's own options belong to it alone.
void ParseCommandLine(const std::vector<std::string>& args, Verbtool::Options& options) {
  CLI::App app{"", kProgram};
  app.set_help_flag();  // --help is answered before parsing, with our own text
  app.add_option("-C,--directory", options.folder);
  app.require_subcommand(0, 1);

  std::vector<std::string> format_names;
  for (const auto& format : ExportFormats()) format_names.emplace_back(format.name);

  CLI::App* export_command = app.add_subcommand("export")->fallthrough();
  export_command->add_option("--format", options.format)
      ->check(CLI::IsMember(format_names).description(""));
  CLI::App* import_command = app.add_subcommand("import")->fallthrough();
  import_command->add_flag("-f,--force", options.force);
  import_command->add_option("FILE", options.operands);
  app.add_subcommand("check")->fallthrough();

  std::vector<std::string> reversed(args.rbegin(), args.rend());  // CLI11 takes them last first
  try {
    app.parse(reversed);
  } catch (const CLI::ParseError& error) {
    throw UsageError(error.what());
  }
  if (options.folder.empty()) throw UsageError("the folder given with -C is empty");
  const auto chosen = app.get_subcommands();
  if (chosen.empty()) throw UsageError("missing command (" + CommandNames() + ")");
  options.command = chosen.front()->get_name();
  if (options.command == "import") {
    if (options.operands.empty()) throw UsageError("import needs the FILE to read (- for standard input)");
    if (options.operands.size() > 1) throw UsageError("extra operand '" + options.operands[1] + "'");
  }
  if (options.format.empty()) options.format = ExportFormats().front().name;
}

}  // namespace

std::string Verbtool::HelpText() {
  std::string formats;
  for (const auto& format : ExportFormats()) formats += (formats.empty() ? "" : "|") + std::string(format.name);
  return "Usage: verbtool [-C DIR] export [--format=" + formats + "]\n"
         "  or:  verbtool [-C DIR] import [--force] FILE\n"
         "  or:  verbtool [-C DIR] check\n"
         "Export, import and check the data files of the verbed editor, \"verblist.vrb\"\n"
         "and \"Verbnote.vrb\", in the current folder or in DIR.\n"
         "\n"
         "Commands:\n"
         "  export   write every entry and the whole notes file to standard output\n"
         "  import   build both data files from an export or a hand-written file;\n"
         "           FILE - reads standard input; TSV or JSON is told apart by itself\n"
         "  check    report faults in the data files, one line per fault\n"
         "\n"
         "Options:\n"
         "  -C, --directory=DIR  use the data files in DIR (FILE is still taken from\n"
         "                       the current folder)\n"
         "      --format=FORMAT  export as " + ExportFormatNames(" or ") + " (" +
         std::string(ExportFormats().front().name) + " is the default)\n"
         "  -f, --force          let import replace existing data files\n"
         "      --help           display this help and exit\n"
         "      --version        output version information and exit\n"
         "\n"
         "Exit status: 0 when all went well; 1 when check found a fault or the import\n"
         "file has errors (nothing is written then); 2 for a usage error or a file that\n"
         "cannot be read or written.\n"
         "\n"
         "The file format is described in verbtool(1).\n";
}

std::string Verbtool::VersionText() { return std::string(kProgram) + " (verbed) " + VERBED_VERSION + "\n"; }

int Verbtool::Run(const std::vector<std::string>& args, std::istream& in, std::ostream& out, std::ostream& err) {
  // Messages name files and repeat arguments as they were given, and those
  // may hold escape sequences: they reach the terminal escaped.
  std::ostringstream messages;
  const int status = RunCommand(args, in, out, messages);
  err << EscapeControls(messages.str()) << std::flush;
  return status;
}

int Verbtool::RunCommand(const std::vector<std::string>& args, std::istream& in, std::ostream& out,
                         std::ostream& err) {
  // --help and --version win wherever they stand before "--".
  for (const auto& arg : args) {
    if (arg == "--") break;
    if (arg == "--help") return Print(HelpText(), out, err);
    if (arg == "--version") return Print(VersionText(), out, err);
  }
  Options options;
  try {
    ParseCommandLine(args, options);
  } catch (const UsageError& error) {
    err << kProgram << ": " << error.what() << "\n"
        << "Try '" << kProgram << " --help' for more information.\n";
    return kExitTrouble;
  }

  try {
    if (options.command == "export") return Export(options, out);
    if (options.command == "import") return Import(options, in, err);
    return Check(options, out);
  } catch (const ToolError& error) {
    err << kProgram << ": " << error.what() << "\n";
    return error.status();
  } catch (const std::bad_alloc&) {
    err << kProgram << ": out of memory\n";
    return kExitTrouble;
  }
}

int Verbtool::Export(const Options& options, std::ostream& out) {
  console::HostFiles files(options.folder);
  DataFolder folder(files, options.folder);
  const FolderSource source(files, folder);
  FindExportFormat(options.format)->write(source, codec_, options.export_settings, out);
  if (!out.flush()) throw ToolError("write error on standard output");
  return kExitOk;
}

int Verbtool::Import(const Options& options, std::istream& in, std::ostream& err) {
  const std::string& source = options.operands[0];
  std::string text;
  std::string shown = source;
  if (source == "-") {
    shown = "(standard input)";
    text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (in.bad()) throw ToolError("standard input: read error");
  } else {
    text = ReadInputFile(source);
  }
  ImportDocument document = ImportFormatOf(text).read(text, codec_);
  const DataImage image = BuildImage(document);
  if (!document.issues.empty()) {
    std::stable_sort(document.issues.begin(), document.issues.end(),
                     [](const ImportIssue& a, const ImportIssue& b) { return a.line < b.line; });
    std::size_t shown_issues = 0;
    for (const auto& issue : document.issues) {
      if (++shown_issues > kMostIssuesShown) {
        err << kProgram << ": " << shown << ": " << document.issues.size() - kMostIssuesShown
            << " more errors not shown\n";
        break;
      }
      err << kProgram << ": " << shown << ":" << issue.line << ": ";
      if (!issue.field.empty()) err << issue.field << ": ";
      err << issue.message << "\n";
    }
    err << kProgram << ": nothing written\n";
    return kExitFindings;
  }
  console::HostFiles files(options.folder);
  DataFolder(files, options.folder).Write(image, options.force);
  return kExitOk;
}

int Verbtool::Check(const Options& options, std::ostream& out) {
  console::HostFiles files(options.folder);
  DataFolder folder(files, options.folder);
  const DataImage image = folder.Read();
  const auto findings = CheckImage(image, codec_);
  for (const auto& finding : findings) out << "entry " << finding.entry << ": " << finding.message << "\n";
  if (!out.flush()) throw ToolError("write error on standard output");
  return findings.empty() ? kExitOk : kExitFindings;
}

}  // namespace tools
