// The command line: help and version, usage errors, and the real program's
// streams and exit statuses.
#include <sys/stat.h>
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "common/as_nobody.h"
#include "tests/tools/tool_fixture.h"

namespace {

using testing_support::TempFolder;
using tools_test::RunTool;

TEST(CliTest, HelpAndVersionGoToStandardOutput) {
  // Help must win over a command and over a folder given with -C, without complaint about either.
  for (const auto& args : {std::vector<std::string>{"--help"}, {"check", "--help"}, {"-C", "/none", "--help"}}) {
    const auto result = RunTool(args);
    EXPECT_EQ(result.status, 0);
    // Searching backwards from position 0 can match only at the very start, which makes this a
    // prefix test.
    EXPECT_EQ(result.out.rfind("Usage: verbtool", 0), 0u) << result.out;
    EXPECT_TRUE(result.err.empty());
  }
  const auto version = RunTool({"--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out, std::string("verbtool (verbed) ") + VERBED_VERSION_TEXT + "\n");
  EXPECT_TRUE(version.err.empty());
}

TEST(CliTest, UsageErrorsGoToStandardErrorWithStatus2) {
  const std::vector<std::vector<std::string>> cases = {
      {},
      {"frobnicate"},
      {"export", "--format=xml"},
      {"export", "--format"},
      {"check", "--force"},
      {"import", "--format=json", "x"},
      {"import"},
      {"import", "a", "b"},
      {"check", "extra"},
      {"-C"},
      {"-C", "", "check"},
      {"--unknown", "check"},
      {"-q", "check"},
  };
  for (const auto& args : cases) {
    std::string shown;
    // The brackets keep empty arguments visible in a failure: the case with an empty folder name
    // shows as [-C][][check].
    for (const auto& a : args) shown += "[" + a + "]";
    const auto result = RunTool(args);
    EXPECT_EQ(result.status, 2) << shown;
    EXPECT_TRUE(result.out.empty()) << shown;
    EXPECT_NE(result.err.find("Try 'verbtool --help'"), std::string::npos) << shown << result.err;
  }
}

TEST(CliTest, OptionsMayComeBeforeOrAfterTheCommand) {
  TempFolder folder;
  // Two empty data files pass the check, so status 0 below means that the folder was understood in
  // that spelling.
  folder.Write(editor::kVerbListFile, "");
  folder.Write(editor::kNotesFile, "");
  for (const auto& args :
       {std::vector<std::string>{"-C", folder.path(), "check"}, {"check", "-C", folder.path()},
        {"-C" + folder.path(), "check"}, {"--directory=" + folder.path(), "check"},
        {"--directory", folder.path(), "check"}}) {
    EXPECT_EQ(RunTool(args).status, 0) << args[0];
  }
}

int Shell(const std::string& command) {
  const int status = std::system(command.c_str());
  // The result of system is a wait status, not an exit code. A program ended by a signal, or a
  // shell that could not be started, gives -1, which matches no expected status.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The program itself: streams, statuses, and FILE taken from the current
// folder while the data files go to -C DIR.
TEST(CliTest, TheProgramKeepsItsStreamsApart) {
  TempFolder folder;
  const std::string program = VERBTOOL_PROGRAM;
  const std::string out = folder.File("out");
  const std::string err = folder.File("err");
  EXPECT_EQ(Shell(program + " --version >" + out + " 2>" + err), 0);
  EXPECT_EQ(folder.Read("out").rfind("verbtool (verbed) ", 0), 0u);
  EXPECT_TRUE(folder.Read("err").empty());
  // The redirections truncate both files, so nothing of the version run is left when they are read
  // again.
  EXPECT_EQ(Shell(program + " nonsense >" + out + " 2>" + err), 2);
  EXPECT_TRUE(folder.Read("out").empty());
  EXPECT_FALSE(folder.Read("err").empty());

  folder.Write("in.tsv", "\tgehen\tAB\t\t\t\tPerfekt mit sein.\tto go\n");
  ASSERT_EQ(Shell("mkdir " + folder.File("data")), 0);
  // The cd affects only the shell started for this command. Since in.tsv exists in the temporary
  // folder and not in data, the import succeeds only if -C leaves the FILE argument alone.
  EXPECT_EQ(Shell("cd " + folder.path() + " && " + program + " -C data import in.tsv 2>" + err), 0)
      << folder.Read("err");
  EXPECT_TRUE(folder.Exists("data/verblist.vrb"));
  EXPECT_EQ(folder.Read("data/Verbnote.vrb"), "Perfekt mit sein.");
  EXPECT_EQ(Shell(program + " -C " + folder.File("data") + " check >" + out), 0) << folder.Read("out");
  // A pipeline returns the status of its last command, so the 0 expected here is the import's.
  EXPECT_EQ(Shell(program + " -C " + folder.File("data") + " export | " + program + " -C " + folder.File("data") +
                  " import --force - 2>" + err),
            0)
      << folder.Read("err");
}

}  // namespace

namespace {

// A folder that does not open for another reason than its absence is named
// with that reason, by the commands that write and those that read.
TEST(CliTest, AFolderThatCannotBeOpenedIsReportedWithTheRealError) {
  testing_support::TempFolder folder;
  const std::string closed = folder.File("closed");
  // Mode 0700 shuts out all users but the owner, so the folder exists but the commands run as
  // nobody can't enter it.
  ASSERT_EQ(::mkdir(closed.c_str(), 0700), 0);
  folder.Write("in.tsv", "\tgehen\t\t\t\t\t\t\n");
  // The parent folder and the import file must stay open to nobody; otherwise the refusal could
  // come from them and not from the closed folder.
  ASSERT_EQ(::chmod(folder.path().c_str(), 0755), 0);
  ASSERT_EQ(::chmod(folder.File("in.tsv").c_str(), 0644), 0);
  const std::vector<std::vector<std::string>> commands = {
      {"compact"}, {"import", folder.File("in.tsv")}, {"export"}, {"check"}};
  // The result is a bit mask, so one number reports all four commands: 5 would mean that commands
  // 0 and 2, compact and export, went wrong.
  const int failed = testing_support::RunAsNobody([&] {
    int bad = 0;
    for (std::size_t i = 0; i < commands.size(); ++i) {
      std::vector<std::string> args = {"-C", closed};
      args.insert(args.end(), commands[i].begin(), commands[i].end());
      const auto result = tools_test::RunTool(args);
      if (result.status != 2 || result.err.find("Permission denied") == std::string::npos ||
          result.err.find("No such file") != std::string::npos)
        bad |= 1 << i;
    }
    return bad;
  });
  EXPECT_EQ(failed, 0) << "bit i: command i named another error";
}

}  // namespace
