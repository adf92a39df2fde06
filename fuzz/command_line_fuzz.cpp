// verbtool's command line: fuzzed arguments (and standard input) in a
// scratch folder that holds a pair of data files, a second pair in "d",
// and an import file of each format.  Input layout: one argument per line
// (at most 16) up to the first empty line, then standard input.
// Every "/" of an argument becomes "_" and every ".." "__", so that no
// argument names a path outside the scratch folder, which is the process's
// working folder: paths in libFuzzer's own arguments are made absolute
// before it changes there.
// Properties: the exit status is 0, 1 or 2; standard error is UTF-8 text
// without a control character other than the line feed, whatever bytes the
// arguments hold; a usage error ("Try 'verbtool --help'") writes nothing
// to standard output and changes no file; no temporary file is left behind
// (NAME.new, NAME.verbtool-new or a .tmp name).
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "editor/verb_record.h"
#include "fuzz/tool_probe.h"
#include "fuzz/work_folder.h"

namespace {

constexpr std::size_t kMostArgs = 16;
constexpr std::string_view kUsageEnd = "Try 'verbtool --help' for more information.\n";

const fuzzing::WorkFolder& Work() {
  static const fuzzing::WorkFolder work;
  return work;
}

const std::string kList = [] {
  editor::VerbRecord gehen;
  gehen.SetVerb("gehen");
  gehen.Flags = 3;
  gehen.NoteStart = 1;
  gehen.NoteLength = 4;
  gehen.SetDefinition("to go");
  editor::VerbRecord kommen;
  kommen.SetVerb("kommen");
  kommen.SetDefinition("to come");
  std::string bytes;
  for (const auto& record : {gehen, kommen}) {
    const auto encoded = record.Encode();
    bytes.append(encoded.begin(), encoded.end());
  }
  return bytes;
}();
constexpr std::string_view kNotes = "Perfekt mit sein.";
constexpr std::string_view kTsv = "\tsehen\tA\t\t\t\tmit haben\tto see\n";
constexpr std::string_view kJson = "{\"entries\": [{\"verb\": \"sehen\", \"note\": \"mit haben\"}]}\n";

// The scratch folder as each input finds it.
void Lay(const std::string& root) {
  std::error_code ignored;
  for (const auto& entry : std::filesystem::directory_iterator(root, ignored))
    std::filesystem::remove_all(entry.path(), ignored);
  std::filesystem::create_directory(root + "/d", ignored);
  for (const std::string& folder : {root, root + "/d"}) {
    fuzzing::WorkFolder::Write(folder + "/" + editor::kVerbListFile, kList);
    fuzzing::WorkFolder::Write(folder + "/" + editor::kNotesFile, std::string(kNotes));
  }
  fuzzing::WorkFolder::Write(root + "/in.tsv", std::string(kTsv));
  fuzzing::WorkFolder::Write(root + "/in.json", std::string(kJson));
}

// Every file under `root` with its bytes, in a stable order.
std::vector<std::pair<std::string, std::string>> Snapshot(const std::string& root) {
  std::vector<std::pair<std::string, std::string>> files;
  std::error_code ignored;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root, ignored)) {
    const std::string path = entry.path().string();
    files.emplace_back(path, entry.is_regular_file() ? fuzzing::WorkFolder::Read(path) : std::string("<folder>"));
  }
  std::sort(files.begin(), files.end());
  return files;
}

std::string Confined(std::string_view text) {
  std::string arg(text);
  for (char& c : arg)
    if (c == '/' || c == '\0') c = '_';
  for (std::size_t at = arg.find(".."); at != std::string::npos; at = arg.find("..")) arg.replace(at, 2, "__");
  return arg;
}

std::string Absolute(const std::string& path, const std::string& base) {
  return path.empty() || path[0] == '/' ? path : base + "/" + path;
}

}  // namespace

// libFuzzer calls this before it reads its own arguments: its paths become
// absolute, and then the process moves into the scratch folder.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  static std::vector<std::string> args;
  static std::vector<char*> pointers;
  char here[PATH_MAX];
  if (::getcwd(here, sizeof here) == nullptr) std::abort();
  const std::string base = here;
  bool artifact_prefix = false;
  for (int i = 0; i < *argc; ++i) {
    std::string arg = (*argv)[i];
    if (i == 0) {
      // libFuzzer wants its own argv[0]; fork mode starts it again, so give
      // the program with an absolute path there (scripts/fuzz.sh does).
    } else if (arg.empty() || arg[0] != '-') {
      arg = Absolute(arg, base);
    } else {
      for (const std::string& flag : {"-artifact_prefix=", "-exact_artifact_path=", "-dict=", "-merge_control_file=",
                                     "-features_dir=", "-seed_inputs="}) {
        if (arg.rfind(flag, 0) != 0) continue;
        if (flag == "-artifact_prefix=") artifact_prefix = true;
        if (flag != "-seed_inputs=") arg = flag + Absolute(arg.substr(flag.size()), base);
      }
    }
    args.push_back(arg);
  }
  if (!artifact_prefix) args.push_back("-artifact_prefix=" + base + "/");
  pointers.push_back((*argv)[0]);
  for (std::size_t i = 1; i < args.size(); ++i) pointers.push_back(args[i].data());
  pointers.push_back(nullptr);
  *argc = static_cast<int>(args.size());
  *argv = pointers.data();
  if (::chdir(Work().path().c_str()) != 0) std::abort();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  using fuzzing::Require;
  std::string_view input(reinterpret_cast<const char*>(data), size);
  std::vector<std::string> args;
  while (!input.empty() && args.size() < kMostArgs) {
    const std::size_t end = input.find('\n');
    const std::string_view line = input.substr(0, end);
    input.remove_prefix(end == std::string_view::npos ? input.size() : end + 1);
    if (line.empty()) break;
    args.push_back(Confined(line));
  }
  const std::string root = Work().path();
  Lay(root);
  const auto before = Snapshot(root);
  const auto run = fuzzing::RunVerbtool(args, std::string(input));

  Require(run.status >= 0 && run.status <= 2, "the exit status is 0, 1 or 2", &run);
  if (const auto raw = fuzzing::RawBytesIn(run.err)) Require(false, "standard error: " + *raw, &run);
  const auto after = Snapshot(root);
  if (run.err.size() >= kUsageEnd.size() && run.err.substr(run.err.size() - kUsageEnd.size()) == kUsageEnd) {
    Require(run.status == 2, "a usage error exits with status 2", &run);
    Require(run.out.empty(), "a usage error writes nothing to standard output", &run);
    Require(after == before, "a usage error changes no file", &run);
  }
  // verbtool's own temporaries are named NAME.new (NAME.verbtool-new for
  // git's files); a folder an import made may be named anything.
  for (const auto& file : after) {
    const std::string& path = file.first;
    std::error_code ignored;
    if (std::filesystem::is_directory(path, ignored)) continue;
    const std::string name = std::filesystem::path(path).filename().string();
    const bool temporary = name.find(".tmp") != std::string::npos ||
                           (name.size() > 4 && name.compare(name.size() - 4, 4, ".new") == 0) ||
                           name.find(".verbtool-new") != std::string::npos;
    Require(!temporary, "no temporary file is left behind: " + path, &run);
  }
  return 0;
}
