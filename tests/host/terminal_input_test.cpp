#include "host/terminal_input.h"

#include <errno.h>
#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "host/signal_guard.h"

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

// Waiting in read itself, with a guard that cuts the read short.
class WaitInReadTest : public TerminalInputTest {
 protected:
  void SetUp() override {
    TerminalInputTest::SetUp();
    guard_.Install();
    guard_.CutShortReadsOn(input_[0]);
  }
  void TearDown() override {
    guard_.Uninstall();
    TerminalInputTest::TearDown();
  }
  // Waits in read, and gives the keys it came to.
  Outcome Wait(TerminalInput& input, std::vector<PcKey>& keys) {
    std::vector<DecodedInput> decoded;
    const Outcome outcome = input.WaitInRead(decoded, guard_);
    for (const DecodedInput& in : decoded)
      if (in.kind == DecodedInput::Kind::kKey) keys.push_back(in.key);
    return outcome;
  }
  bool Blocking() const { return (::fcntl(input_[0], F_GETFL) & O_NONBLOCK) == 0; }

  SignalGuard guard_;
};

TEST_F(WaitInReadTest, KeysAndALoneEscapeComeAsFromTheWait) {
  TerminalInput input = MakeInput();
  std::vector<PcKey> keys;
  Send("a\x1b[A");
  EXPECT_EQ(Wait(input, keys), Outcome::kKeys);
  EXPECT_EQ(keys, (std::vector<PcKey>{CharKey('a', 30), ExtendedKey(72)}));
  keys.clear();
  Send("\x1b");
  EXPECT_EQ(Wait(input, keys), Outcome::kKeys);
  EXPECT_TRUE(keys.empty());
  // Nothing more is sent: the delay, not a read, ends this wait.
  EXPECT_EQ(Wait(input, keys), Outcome::kKeys);
  EXPECT_EQ(keys, (std::vector<PcKey>{CharKey(27, 1)}));
  CloseInput();
  EXPECT_EQ(Wait(input, keys), Outcome::kHungUp);
}

// A resize while the read blocks ends it; so does one that came before the
// read, even when its flag has already been looked at (the descriptor no
// longer blocks).  Taking the events makes the read block again.
TEST_F(WaitInReadTest, AResizeCutsTheReadShort) {
  TerminalInput input = MakeInput();
  std::vector<PcKey> keys;
  std::atomic<bool> returned{false};
  const pthread_t waiter = ::pthread_self();
  std::thread sender([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // Once is enough when the read restarts after the handler; a few times
    // more only in case the first came before the read began.
    for (int tries = 0; tries < 100 && !returned.load(); ++tries) {
      ::pthread_kill(waiter, SIGWINCH);
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    // Never left blocking: a key ends a read the resize failed to.
    if (!returned.load()) Send("!");
  });
  const Outcome outcome = Wait(input, keys);
  returned.store(true);
  sender.join();
  EXPECT_EQ(outcome, Outcome::kWoken);
  EXPECT_TRUE(keys.empty());
  EXPECT_TRUE(guard_.TakeEvents().resized);
  EXPECT_TRUE(Blocking());

  // The event comes between the look at the flag and the read.
  ::raise(SIGWINCH);
  ASSERT_FALSE(Blocking());
  char byte;
  errno = 0;
  EXPECT_EQ(::read(input_[0], &byte, 1), -1);
  EXPECT_EQ(errno, EAGAIN);
  EXPECT_EQ(Wait(input, keys), Outcome::kWoken);
  EXPECT_TRUE(guard_.TakeEvents().resized);
  EXPECT_TRUE(Blocking());
  Send("y");
  EXPECT_EQ(Wait(input, keys), Outcome::kKeys);
  EXPECT_EQ(keys, (std::vector<PcKey>{CharKey('y', 21)}));
}

// Events taken while the descriptor was cut short leave it non-blocking
// until the next: the wait then polls, and still ends with a key or an
// event.
TEST_F(WaitInReadTest, ANonBlockingDescriptorIsPolled) {
  TerminalInput input = MakeInput();
  ASSERT_EQ(::fcntl(input_[0], F_SETFL, ::fcntl(input_[0], F_GETFL) | O_NONBLOCK), 0);
  std::vector<PcKey> keys;
  std::thread sender([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    Send("z");
  });
  EXPECT_EQ(Wait(input, keys), Outcome::kKeys);
  sender.join();
  EXPECT_EQ(keys, (std::vector<PcKey>{CharKey('z', 44)}));
}

}  // namespace
}  // namespace host
