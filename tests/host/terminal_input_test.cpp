#include "host/terminal_input.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

namespace host {
namespace {

using console::CharKey;
using console::ExtendedKey;
using console::PcKey;
using Outcome = TerminalInput::Outcome;

// Input from a pipe the test writes to.
class TerminalInputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(::pipe(input_), 0);
    ASSERT_EQ(::pipe(wake_), 0);
  }
  void TearDown() override {
    for (int fd : {input_[0], input_[1], wake_[0], wake_[1]})
      if (fd >= 0) ::close(fd);
  }
  void Send(const std::string& bytes) {
    ASSERT_EQ(::write(input_[1], bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
  void CloseInput() {
    ::close(input_[1]);
    input_[1] = -1;
  }
  TerminalInput MakeInput(int delay_ms = 5) {
    return TerminalInput(input_[0], KeyDecoder(), std::chrono::milliseconds(delay_ms));
  }

  int input_[2] = {-1, -1};
  int wake_[2] = {-1, -1};
};

TEST_F(TerminalInputTest, PollReturnsAtOnceWithWhatIsThere) {
  TerminalInput input = MakeInput();
  std::vector<PcKey> keys;
  EXPECT_EQ(input.Poll(keys), Outcome::kNothing);
  EXPECT_TRUE(keys.empty());
  Send("a\x1b[A");
  EXPECT_EQ(input.Poll(keys), Outcome::kKeys);
  EXPECT_EQ(keys, (std::vector<PcKey>{CharKey('a', 30), ExtendedKey(72)}));
}

TEST_F(TerminalInputTest, ALoneEscapeComesAfterTheDelay) {
  TerminalInput input = MakeInput();
  Send("\x1b");
  std::vector<PcKey> keys;
  EXPECT_EQ(input.Wait(keys, wake_[0]), Outcome::kKeys);  // read, still pending
  EXPECT_TRUE(keys.empty());
  // The next wait ends when the delay has run out, with nothing else sent.
  EXPECT_EQ(input.Wait(keys, wake_[0]), Outcome::kKeys);
  EXPECT_EQ(keys, (std::vector<PcKey>{CharKey(27, 1)}));
}

TEST_F(TerminalInputTest, TheRestOfASequenceWithinTheDelayMakesOneKey) {
  TerminalInput input = MakeInput(60000);
  Send("\x1b");
  std::vector<PcKey> keys;
  EXPECT_EQ(input.Wait(keys, wake_[0]), Outcome::kKeys);
  Send("OP");
  EXPECT_EQ(input.Wait(keys, wake_[0]), Outcome::kKeys);
  EXPECT_EQ(keys, (std::vector<PcKey>{ExtendedKey(59)}));
}

TEST_F(TerminalInputTest, TheWakePipeEndsTheWait) {
  TerminalInput input = MakeInput();
  ASSERT_EQ(::write(wake_[1], "W", 1), 1);
  std::vector<PcKey> keys;
  EXPECT_EQ(input.Wait(keys, wake_[0]), Outcome::kWoken);
  EXPECT_TRUE(keys.empty());
}

TEST_F(TerminalInputTest, TheEndOfInputIsAHangUp) {
  TerminalInput input = MakeInput();
  Send("x");
  CloseInput();
  std::vector<PcKey> keys;
  EXPECT_EQ(input.Wait(keys, wake_[0]), Outcome::kKeys);
  EXPECT_EQ(keys, (std::vector<PcKey>{CharKey('x', 45)}));
  EXPECT_EQ(input.Wait(keys, wake_[0]), Outcome::kHungUp);
  EXPECT_EQ(input.Poll(keys), Outcome::kHungUp);
}

void NoteSignal(int) {}

// A signal whose handler was installed without SA_RESTART interrupts the
// wait with EINTR: that is no hang-up, the terminal is still there.
TEST_F(TerminalInputTest, AnInterruptedWaitIsNoHangUp) {
  struct sigaction action{};
  action.sa_handler = NoteSignal;
  action.sa_flags = 0;  // no SA_RESTART
  sigemptyset(&action.sa_mask);
  struct sigaction before{};
  ASSERT_EQ(sigaction(SIGUSR1, &action, &before), 0);

  TerminalInput input = MakeInput();
  std::vector<PcKey> keys;
  // Signals until the wait has returned, so that one lands while it blocks.
  std::atomic<bool> returned{false};
  const pthread_t waiter = ::pthread_self();
  std::thread sender([&] {
    while (!returned.load()) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      if (!returned.load()) ::pthread_kill(waiter, SIGUSR1);
    }
  });
  const Outcome outcome = input.Wait(keys, wake_[0]);
  returned.store(true);
  sender.join();
  sigaction(SIGUSR1, &before, nullptr);

  EXPECT_EQ(outcome, Outcome::kNothing);
  EXPECT_TRUE(keys.empty());
  // And the terminal goes on delivering keys.
  Send("y");
  EXPECT_EQ(input.Wait(keys, wake_[0]), Outcome::kKeys);
  EXPECT_EQ(keys, (std::vector<PcKey>{CharKey('y', 21)}));
}

}  // namespace
}  // namespace host
