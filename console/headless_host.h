#pragma once
// A host without a terminal: keys come from a script, the screen stays in
// the model for the test to read.  When the script runs dry while the
// program waits, ScriptEnded is thrown so a test can never hang.
#include <deque>
#include <initializer_list>
#include <stdexcept>
#include <string_view>

#include "console/host.h"
#include "console/key_queue.h"

namespace console {

class ScriptEnded : public std::runtime_error {
 public:
  ScriptEnded() : std::runtime_error("key script ended") {}
};

class HeadlessHost : public Host {
 public:
  HeadlessHost() = default;
  explicit HeadlessHost(std::initializer_list<PcKey> keys) {
    for (const PcKey key : keys) Add(key);
  }

  void Add(PcKey key) { script_.push_back({key, false}); }
  // Ordinary characters, one key each.
  void Type(std::string_view text);
  // Characters typed ahead: they arrive together with the key before them,
  // all waiting at once (as a fast typist's or a paste's do).
  void TypeAhead(std::string_view text);
  void SetConsole(bool console) { console_ = console; }

  void PollKeys(KeyQueue& queue) override;
  void WaitForKeys(const Pc& pc, KeyQueue& queue) override;
  void Bell() override { ++bells_; }
  bool IsConsole() const override { return console_; }
  void Present(const Pc&) override { ++presents_; }
  // Nothing ends a headless run from outside; the holds are counted.
  void HoldEnding() override { ++holding_; }
  void ReleaseEnding() override { --holding_; }

  int bells() const { return bells_; }
  int waits() const { return waits_; }
  int presents() const { return presents_; }
  // Holds not yet released.
  int holding() const { return holding_; }
  std::size_t keys_left() const { return script_.size(); }

 private:
  struct Scripted {
    PcKey key;
    bool with_previous;
  };
  std::deque<Scripted> script_;
  bool console_ = false;
  int bells_ = 0;
  int waits_ = 0;
  int presents_ = 0;
  int holding_ = 0;
};

}  // namespace console
