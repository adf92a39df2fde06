#include "tools/verbtool.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <istream>
#include <iterator>
#include <ostream>

#include "console/host_files.h"
#include "tools/data_check.h"
#include "tools/data_folder.h"
#include "tools/import_builder.h"
#include "tools/json_format.h"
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

bool LooksLikeJson(std::string_view text) {
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  const std::size_t first = text.find_first_not_of(" \t\r\n");
  return first != std::string_view::npos && (text[first] == '{' || text[first] == '[');
}

// Takes the value of an option given as "--name=value", "--name value",
// "-Xvalue" or "-X value".
std::string OptionValue(const std::vector<std::string>& args, std::size_t& i, std::size_t prefix,
                        const std::string& name) {
  const std::string& arg = args[i];
  if (arg.size() > prefix) return arg.substr(prefix + (arg[prefix] == '=' ? 1 : 0));
  if (i + 1 >= args.size()) throw UsageError("option '" + name + "' requires an argument");
  return args[++i];
}

int Print(const std::string& text, std::ostream& out, std::ostream& err) {
  if (out << text && out.flush()) return kExitOk;
  err << kProgram << ": write error on standard output\n";
  return kExitTrouble;
}

}  // namespace

std::string Verbtool::HelpText() {
  return "Usage: verbtool [-C DIR] export [--format=tsv|json]\n"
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
         "      --format=FORMAT  export as tsv (the default) or json\n"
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
  Options options;
  try {
    bool options_done = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
      const std::string& arg = args[i];
      if (options_done || arg.empty() || arg[0] != '-' || arg == "-") {
        if (options.command.empty()) options.command = arg;
        else options.operands.push_back(arg);
      } else if (arg == "--") {
        options_done = true;
      } else if (arg == "--help") {
        return Print(HelpText(), out, err);
      } else if (arg == "--version") {
        return Print(VersionText(), out, err);
      } else if (arg.rfind("-C", 0) == 0) {
        options.folder = OptionValue(args, i, 2, "-C");
      } else if (arg == "--directory" || arg.rfind("--directory=", 0) == 0) {
        options.folder = OptionValue(args, i, 11, "--directory");
      } else if (arg == "--format" || arg.rfind("--format=", 0) == 0) {
        options.format = OptionValue(args, i, 8, "--format");
        if (options.format != "tsv" && options.format != "json")
          throw UsageError("invalid format '" + options.format + "' (tsv or json)");
      } else if (arg == "--force" || arg == "-f") {
        options.force = true;
      } else if (arg.rfind("--", 0) == 0) {
        throw UsageError("unrecognized option '" + arg + "'");
      } else {
        throw UsageError("invalid option -- '" + arg.substr(1, 1) + "'");
      }
    }
    if (options.folder.empty()) throw UsageError("the folder given with -C is empty");
    if (options.command.empty()) throw UsageError("missing command (export, import or check)");
    const std::string& command = options.command;
    if (command != "export" && command != "import" && command != "check")
      throw UsageError("unknown command '" + command + "' (export, import or check)");
    if (!options.format.empty() && command != "export") throw UsageError("--format is for export only");
    if (options.force && command != "import") throw UsageError("--force is for import only");
    if (command == "import") {
      if (options.operands.empty()) throw UsageError("import needs the FILE to read (- for standard input)");
      if (options.operands.size() > 1) throw UsageError("extra operand '" + options.operands[1] + "'");
    } else if (!options.operands.empty()) {
      throw UsageError("extra operand '" + options.operands[0] + "'");
    }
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
  const DataImage image = folder.Read();
  out << (options.format == "json" ? WriteJson(image, codec_) : WriteTsv(image, codec_));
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
  ImportDocument document = LooksLikeJson(text) ? ReadJson(text, codec_) : ReadTsv(text, codec_);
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
