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
//
// Characters are read in the terminal's charset (InputCharset) and given as
// their code page 437 keys; one that code page 437 lacks, or bytes that are
// no character, give a kNoKey input (the host rings the bell).
//
// A bracketed paste (ESC [ 200 ~ ... ESC [ 201 ~) comes as kPasteStart, the
// keys of its text and kPasteEnd.  Its text is taken as text: a line break
// (CR, LF or CR LF) or a tab becomes a blank, except at the end of the
// paste, where line breaks are dropped; other control characters, Esc among
// them, are dropped.  So a paste never holds a key that ends a field.
#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/key_queue.h"
#include "host/input_charset.h"
#include "host/key_table.h"
#include "host/pc_key_codes.h"

namespace host {

// What the decoder makes of the bytes.
struct DecodedInput {
  enum class Kind : uint8_t {
    kKey,         // a key, typed or (between the paste marks) pasted
    kNoKey,       // a character with no PC key, or bytes that are none
    kPasteStart,
    kPasteEnd,
  };
  Kind kind = Kind::kKey;
  console::PcKey key{};  // kKey only
  bool operator==(const DecodedInput&) const = default;
};

class KeyDecoder {
 public:
  // `utf8`: the terminal sends UTF-8; otherwise each byte of 128 and above is
  // taken as a Latin-1 character.
  explicit KeyDecoder(bool utf8 = true);
  explicit KeyDecoder(InputCharset charset) : charset_(std::move(charset)) {}

  // A sequence of this terminal's own.  Only escape sequences are taken, and
  // of two-byte ones only Esc with a control character (the Linux console's
  // Shift-Tab is Esc Tab): Esc with a printable key stays Alt with that key.
  // They win over what the grammar would make of the same bytes.
  void AddSequence(const KeySequence& sequence);
  void AddSequences(const std::vector<KeySequence>& sequences);

  // Bytes as they were read; what was decoded so far is appended to `input`.
  void Feed(std::string_view bytes, std::vector<DecodedInput>& input);
  // The escape delay passed with bytes still pending.
  void Timeout(std::vector<DecodedInput>& input);
  // The same giving keys only (pasted ones included).
  void Feed(std::string_view bytes, std::vector<console::PcKey>& keys);
  void Timeout(std::vector<console::PcKey>& keys);
  // Bytes are waiting for more, or the tail of a broken sequence may still
  // come: call Timeout() when the escape delay passes without input.  Within
  // a paste nothing times out: the rest of it comes when it comes.
  bool pending() const { return !in_paste_ && (!buffer_.empty() || dropping_csi_); }
  bool in_paste() const { return in_paste_; }

 private:
  // kOverlong: too long for a key; dropped, and the rest of it with it.
  enum class Scan { kIncomplete, kComplete, kInvalid, kOverlong };
  struct Extent {
    Scan scan;
    std::size_t length;  // complete: the sequence; invalid: bytes to drop
    char32_t character = 0;  // CharacterExtent, complete: the character
  };

  void Decode(std::vector<DecodedInput>& input, bool timed_out);
  // Takes pasted text from the buffer at `pos`; false when it needs more.
  bool DecodePaste(std::size_t& pos, std::vector<DecodedInput>& input);
  std::size_t ResolveTimedOut(std::string_view bytes, std::vector<DecodedInput>& input);
  Extent EscapeExtent(std::string_view bytes) const;
  Extent CharacterExtent(std::string_view bytes) const;
  std::optional<console::PcKey> EscapeKey(std::string_view sequence) const;
  const KeySequence* TableMatch(std::string_view bytes) const { return table_.LongestPrefixOf(bytes); }
  bool IsTableProperPrefix(std::string_view bytes) const { return table_.ExtendsBeyond(bytes); }

  InputCharset charset_;
  KeyTable table_;
  std::string buffer_;
  // After a half-received sequence timed out, the rest of it is dropped if
  // it comes within one more escape delay, up to its final byte.
  bool dropping_csi_ = false;
  bool in_paste_ = false;
  // The last escape sequence that came on its own, and its key.
  std::string last_sequence_;
  std::optional<console::PcKey> last_key_;
  // Line breaks of a paste not yet given as blanks: they are, when more
  // text follows.
  std::size_t paste_breaks_ = 0;
};

// The escape delay: ESCDELAY (milliseconds, as ncurses reads it) when set to
// a number, otherwise 25 ms.
std::chrono::milliseconds EscapeDelay(const char* escdelay);

}  // namespace host
