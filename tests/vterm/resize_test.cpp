// The editor waiting for a key while its terminal changes under it: a
// resize (the window made smaller and larger, or a tmux zoom that ends at
// the same size), a stop and continue from outside, and a key that comes in
// the same read as a resize.  Each is shown without a key being typed.
#include <signal.h>

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "common/temp_folder.h"
#include "vterm/dictionary_bytes.h"
#include "vterm/process_state.h"
#include "vterm/terminal_session.h"

namespace host {
namespace {

// What a terminal that lost its contents shows.
constexpr const char* kLostContents = "\x1b[m\x1b[2J\x1b[H";
// What another program leaves on the terminal while the editor is stopped:
// text, attributes and the cursor shown again.
constexpr const char* kOtherProgram = "\x1b[2J\x1b[HBroadcast message from root\x1b[1;7m\x1b[?25h";

class ResizeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_.Write("verblist.vrb", VerbListBytes({{"gehen", 5, 0, 0, "to go"}, {"singen", 0, 0, 0, "to sing"}}));
    folder_.Write("Verbnote.vrb", "");
    session_.emplace(VERBED_BINARY, folder_.path());
    ASSERT_TRUE(session_->SettleOn("to go")) << session_->Dump();
    entry_screen_ = session_->screen().Text();
  }

  bool ShowsEntryScreen() {
    return session_->Settle([this](const TerminalModel& screen) { return screen.Text() == entry_screen_; });
  }
  bool Running() { return !session_->program().WaitForExit(std::chrono::milliseconds(0)).has_value(); }

  testing_support::TempFolder folder_;
  std::optional<TerminalSession> session_;
  std::string entry_screen_;
};

// The wait for a key is a read(2) on the terminal, which the resize's
// signal has to cut short: no key comes here.
TEST_F(ResizeTest, AResizeIsShownAtOnceWithoutAKey) {
  session_->Resize(20, 60);
  ASSERT_TRUE(session_->SettleOn("Terminal 60x20 is too small: verbed needs 80x24")) << session_->Dump();
  EXPECT_TRUE(session_->screen().Contains("Keys wait for a larger terminal")) << session_->Dump();
  session_->Resize(25, 80);
  EXPECT_TRUE(ShowsEntryScreen()) << "before:\n" << entry_screen_ << "after:\n" << session_->Dump();
  session_->Send("q");
  EXPECT_EQ(session_->WaitForExit(), 0);
}

// A resize that ends at the size it began with (tmux zooming a pane and
// back, a window snapped and restored) still repaints every cell: the
// terminal may have lost what it showed.
TEST_F(ResizeTest, AResizeThatEndsAtTheSameSizeRepaintsEverything) {
  session_->Disturb(kLostContents);
  ASSERT_NE(session_->screen().Text(), entry_screen_);
  ASSERT_EQ(::kill(session_->program().pid(), SIGWINCH), 0);
  EXPECT_TRUE(ShowsEntryScreen()) << "before:\n" << entry_screen_ << "after:\n" << session_->Dump();
  EXPECT_FALSE(session_->screen().cursor().visible);
  session_->Send("q");
  EXPECT_EQ(session_->WaitForExit(), 0);
}

// Continued after a stop from outside (SIGSTOP, which the program cannot
// see coming, then SIGCONT): the terminal was someone else's meanwhile, so
// every cell is painted again.
TEST_F(ResizeTest, ContinuedAfterAStopFromOutsideTheProgramRepaintsEverything) {
  const pid_t pid = session_->program().pid();
  ASSERT_EQ(::kill(pid, SIGSTOP), 0);
  ASSERT_TRUE(WaitForState(pid, true)) << "the program did not stop";
  session_->Disturb(kOtherProgram);
  ASSERT_NE(session_->screen().Text(), entry_screen_);
  ASSERT_EQ(::kill(pid, SIGCONT), 0);
  EXPECT_TRUE(ShowsEntryScreen()) << "before:\n" << entry_screen_ << "after:\n" << session_->Dump();
  EXPECT_FALSE(session_->screen().cursor().visible);
  session_->Send("\r");
  EXPECT_TRUE(session_->SettleOn("to sing")) << session_->Dump();
  session_->Send("q");
  EXPECT_EQ(session_->WaitForExit(), 0);
}

// A key that arrives in the same read as a resize to a terminal too small
// is judged by the new size: dropped with the bell, not acted on.  The
// program is stopped while both happen, so that its read, restarted when it
// continues, finds the key there together with the resize's signal.
TEST_F(ResizeTest, AKeyReadTogetherWithAShrinkIsJudgedByTheNewSize) {
  const pid_t pid = session_->program().pid();
  ASSERT_EQ(::kill(pid, SIGSTOP), 0);
  ASSERT_TRUE(WaitForState(pid, true)) << "the program did not stop";
  session_->Resize(20, 80);
  session_->Send("q");  // would end the program at 80x25
  ASSERT_EQ(::kill(pid, SIGCONT), 0);
  ASSERT_TRUE(session_->SettleOn("Terminal 80x20 is too small")) << session_->Dump();
  EXPECT_TRUE(Running()) << "the key was taken at the old size";
  session_->Resize(25, 80);
  EXPECT_TRUE(ShowsEntryScreen()) << "before:\n" << entry_screen_ << "after:\n" << session_->Dump();
  EXPECT_TRUE(Running());
  session_->Send("q");
  EXPECT_EQ(session_->WaitForExit(), 0);
}

}  // namespace
}  // namespace host
