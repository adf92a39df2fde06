// The editor stopped and continued as a job of an interactive shell (Ctrl-Z
// in the shell's mode, then fg): the terminal is the shell's while the
// program is stopped, and the program's again, mode and screen, after.
#include <fcntl.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "common/temp_folder.h"
#include "vterm/dictionary_bytes.h"
#include "vterm/process_state.h"
#include "vterm/terminal_session.h"

namespace host {
namespace {

constexpr tcflag_t kCookedFlags = ICANON | ECHO | ISIG;

tcflag_t LocalFlags(PtyProgram& program) {
  termios mode{};
  EXPECT_TRUE(program.Mode(mode));
  return mode.c_lflag & kCookedFlags;
}

TEST(JobControlTest, ContinuedAfterAStopTheProgramTakesTheTerminalModeAndRepaintsAll) {
  testing_support::TempFolder folder;
  folder.Write("verblist.vrb", VerbListBytes({{"gehen", 5, 0, 0, "to go"}, {"singen", 0, 0, 0, "to sing"}}));
  folder.Write("Verbnote.vrb", "");
  TerminalSession session(VERBED_BINARY, folder.path(), /*as_job=*/true);
  ASSERT_TRUE(session.SettleOn("to go")) << session.Dump();
  const std::string entry_screen = session.screen().Text();
  ASSERT_TRUE(session.screen().alternate_screen());
  ASSERT_FALSE(session.screen().cursor().visible);
  EXPECT_EQ(LocalFlags(session.program()), 0u) << "not in raw mode";

  const pid_t job = session.program().ForegroundGroup();
  ASSERT_GT(job, 0);
  ASSERT_NE(job, session.program().pid());
  ASSERT_EQ(::kill(job, SIGTSTP), 0);
  ASSERT_TRUE(WaitForState(job, true)) << "the program did not stop";
  ASSERT_TRUE(session.Settle([](const TerminalModel& screen) { return !screen.alternate_screen(); }))
      << session.Dump();
  EXPECT_EQ(LocalFlags(session.program()), kCookedFlags) << "the shell's mode was not given back";
  EXPECT_TRUE(session.screen().cursor().visible) << "the shell's cursor was not given back";

  // The shell has the terminal meanwhile: it writes, and sets a mode of its
  // own (a line editor's: no canonical input, no echo).
  const int shell = ::open(session.program().TerminalName().c_str(), O_RDWR | O_NOCTTY);
  ASSERT_GE(shell, 0);
  termios shell_mode{};
  ASSERT_EQ(::tcgetattr(shell, &shell_mode), 0);
  shell_mode.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
  ASSERT_EQ(::tcsetattr(shell, TCSANOW, &shell_mode), 0);
  const std::string prompt = "\r\n[1]+  Stopped   verbed\r\n$ fg\r\n";
  ASSERT_EQ(::write(shell, prompt.data(), prompt.size()), static_cast<ssize_t>(prompt.size()));
  ::close(shell);
  ASSERT_TRUE(session.SettleOn("$ fg")) << session.Dump();

  ASSERT_EQ(::kill(job, SIGCONT), 0);
  ASSERT_TRUE(WaitForState(job, false));
  // Every cell again, not only those that changed since the stop.
  const bool repainted = session.Settle([&](const TerminalModel& screen) {
    return screen.alternate_screen() && screen.Text() == entry_screen;
  });
  EXPECT_TRUE(repainted) << "before the stop:\n" << entry_screen << "after:\n" << session.Dump();
  EXPECT_FALSE(session.screen().cursor().visible) << "the program's hidden cursor did not come back";
  EXPECT_EQ(LocalFlags(session.program()), 0u) << "the program's raw mode did not come back";
  termios mode{};
  ASSERT_TRUE(session.program().Mode(mode));
  EXPECT_EQ(mode.c_iflag & static_cast<tcflag_t>(IXON | ICRNL), 0u);

  // And the keys work as before.
  session.Send("\r");
  ASSERT_TRUE(session.SettleOn("to sing")) << session.Dump();
  session.Send("q");
  EXPECT_EQ(session.WaitForExit(), 0);
}

}  // namespace
}  // namespace host
