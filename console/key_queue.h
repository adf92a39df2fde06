#pragma once
// The BIOS keyboard buffer: keys as (character code, scan code) pairs.
#include <cstddef>
#include <cstdint>
#include <deque>

namespace console {

struct PcKey {
  uint8_t character = 0;  // 0 for an extended key
  uint8_t scan = 0;
  bool operator==(const PcKey&) const = default;
};

// Helpers for naming keys in hosts and tests.
constexpr PcKey CharKey(uint8_t character, uint8_t scan = 0) { return PcKey{character, scan}; }
constexpr PcKey ExtendedKey(uint8_t scan) { return PcKey{0, scan}; }

class KeyQueue {
 public:
  void Push(PcKey key) { keys_.push_back(key); }
  bool empty() const { return keys_.empty(); }
  std::size_t size() const { return keys_.size(); }
  PcKey Pop() {
    const PcKey key = keys_.front();
    keys_.pop_front();
    return key;
  }
  void Clear() { keys_.clear(); }

 private:
  std::deque<PcKey> keys_;
};

}  // namespace console
