#pragma once
// Turns the bytes a terminal sends into PC keys.  It knows the ECMA-48
// grammar of CSI and SS3 sequences, so a sequence it has no key for is
// swallowed whole instead of showing up as Alt and a few letters; on top of
// that it knows xterm's modifier parameters, the Linux console, rxvt and the
// keypad's application mode, and takes extra sequences for the terminal in
// use (from its terminfo description).
//
// A lone Esc cannot be told from the start of a sequence by its bytes: the
// caller waits for the escape delay while pending() and then calls
// Timeout(), which decides what the waiting bytes were.
#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/key_queue.h"
#include "host/pc_key_codes.h"

namespace host {

struct KeySequence {
  std::string bytes;
  NamedKey key;
  Modifiers modifiers;
};

class KeyDecoder {
 public:
  // `utf8`: the terminal sends UTF-8; otherwise each byte of 128 and above is
  // taken as a Latin-1 character.
  explicit KeyDecoder(bool utf8 = true) : utf8_(utf8) {}

  // A sequence of this terminal's own.  Only escape sequences are taken, and
  // of two-byte ones only Esc with a control character (the Linux console's
  // Shift-Tab is Esc Tab): Esc with a printable key stays Alt with that key.
  // They win over what the grammar would make of the same bytes.
  void AddSequence(const KeySequence& sequence);
  void AddSequences(const std::vector<KeySequence>& sequences);

  // Bytes as they were read; keys decoded so far are appended to `keys`.
  void Feed(std::string_view bytes, std::vector<console::PcKey>& keys);
  // The escape delay passed with bytes still pending.
  void Timeout(std::vector<console::PcKey>& keys);
  // Bytes are waiting for more, or the tail of a broken sequence may still
  // come: call Timeout() when the escape delay passes without input.
  bool pending() const { return !buffer_.empty() || dropping_csi_; }

 private:
  // kOverlong: too long for a key; dropped, and the rest of it with it.
  enum class Scan { kIncomplete, kComplete, kInvalid, kOverlong };
  struct Extent {
    Scan scan;
    std::size_t length;  // complete: the sequence; invalid: bytes to drop
  };

  void Decode(std::vector<console::PcKey>& keys, bool timed_out);
  std::size_t ResolveTimedOut(std::string_view bytes, std::vector<console::PcKey>& keys);
  Extent EscapeExtent(std::string_view bytes) const;
  Extent CharacterExtent(std::string_view bytes) const;
  std::optional<console::PcKey> EscapeKey(std::string_view sequence) const;
  const KeySequence* TableMatch(std::string_view bytes) const;
  bool IsTableProperPrefix(std::string_view bytes) const;

  bool utf8_;
  std::vector<KeySequence> table_;
  std::string buffer_;
  // After a half-received sequence timed out, the rest of it is dropped if
  // it comes within one more escape delay, up to its final byte.
  bool dropping_csi_ = false;
};

// The escape delay: ESCDELAY (milliseconds, as ncurses reads it) when set to
// a number, otherwise 25 ms.
std::chrono::milliseconds EscapeDelay(const char* escdelay);

}  // namespace host
