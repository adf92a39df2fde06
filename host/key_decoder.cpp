/*
 * Turns a terminal's byte stream into PC keys and paste marks. Feed appends to buffer_, and Decode
 * takes off one unit at a time: an extent function finds where the unit ends, then EscapeKey or
 * CharacterKey finds its key. An unfinished unit stays in buffer_ for the next read, until Timeout
 * forces a decision on it. The terminal's own sequences in table_ go before the built-in grammar.
 * in_paste_ and dropping_csi_ carry over between calls and change how the next bytes are read.
 */
#include "host/key_decoder.h"

#include <algorithm>
#include <cstdlib>

namespace host {
namespace {

using console::PcKey;

constexpr char kEsc = '\x1B';
// Longer CSI sequences are not keys; stop waiting for their end.
constexpr std::size_t kMaxSequence = 64;

// Unsigned, because bytes from 128 up would compare as negative numbers where char is signed.
uint8_t Byte(std::string_view bytes, std::size_t i) { return static_cast<uint8_t>(bytes[i]); }
bool IsParameter(uint8_t b) { return b >= 0x30 && b <= 0x3F; }
bool IsIntermediate(uint8_t b) { return b >= 0x20 && b <= 0x2F; }
bool IsFinal(uint8_t b) { return b >= 0x40 && b <= 0x7E; }

// What a sequence names before the PC code is chosen, so that an Alt prefix
// (ESC ESC ...) can still be added.
struct Parsed {
  // Decides which of the next two fields counts: `key` when true, `character` when false.
  bool named = true;
  NamedKey key = NamedKey::kEscape;
  char32_t character = 0;
  Modifiers modifiers;
};

std::optional<PcKey> CodeOf(const Parsed& p) {
  if (p.named) return NamedKeyCode(p.key, p.modifiers);
  return ModifiedCharacterKey(p.character, p.modifiers);
}

Parsed Named(NamedKey key, Modifiers m = {}) { return Parsed{true, key, 0, m}; }
Parsed Character(char32_t c, Modifiers m = {}) { return Parsed{false, NamedKey::kEscape, c, m}; }

// Numeric parameters; an empty one counts as 0 (callers treat 0 as absent).
// Sub-parameters after ':' are ignored.
std::vector<int> Parameters(std::string_view text) {
  // Starting with one 0 means the result is never empty, so callers may read params[0] unchecked.
  // "1;5" gives {1, 5}, ";5" gives {0, 5} and no text gives {0}.
  std::vector<int> values{0};
  bool in_sub = false;
  for (const char ch : text) {
    if (ch == ';') {
      values.push_back(0);
      in_sub = false;
    } else if (ch == ':') {
      in_sub = true;
    } else if (ch >= '0' && ch <= '9' && !in_sub) {
      int& v = values.back();
      // Digits are ignored once the value has reached 100000, so it stays below 1000000 and cannot
      // overflow an int.
      if (v < 100000) v = v * 10 + (ch - '0');
    }
  }
  return values;
}

// Two kinds of "nothing" must be kept apart: an absent or zero parameter means no modifiers, while
// nullopt means a number that is no modifier code, for which callers drop the sequence.
std::optional<Modifiers> ModifiersAt(const std::vector<int>& params, std::size_t index) {
  if (index >= params.size() || params[index] == 0) return Modifiers{};
  return Modifiers::FromXterm(params[index]);
}

// The keys behind CSI n ~ (VT220 style, also Linux console and rxvt).
std::optional<Parsed> TildeKey(int n, Modifiers m) {
  switch (n) {
    case 1: case 7: return Named(NamedKey::kHome, m);
    case 2: return Named(NamedKey::kInsert, m);
    case 3: return Named(NamedKey::kDelete, m);
    case 4: case 8: return Named(NamedKey::kEnd, m);
    case 5: return Named(NamedKey::kPageUp, m);
    case 6: return Named(NamedKey::kPageDown, m);
    case 11: case 12: case 13: case 14: case 15:
      // Counts on kF1 to kF5 being consecutive in NamedKey: 15 gives kF1 + 4, F5. The numbers skip
      // 16 and 22, so F6 to F10 need a base of their own.
      return Named(static_cast<NamedKey>(static_cast<int>(NamedKey::kF1) + n - 11), m);
    case 17: case 18: case 19: case 20: case 21:
      return Named(static_cast<NamedKey>(static_cast<int>(NamedKey::kF6) + n - 17), m);
    case 23: return Named(NamedKey::kF11, m);
    case 24: return Named(NamedKey::kF12, m);
    default: break;
  }
  // F13 to F20 of the Linux console and rxvt are Shift-F3 to Shift-F10 there.
  static constexpr int kShifted[] = {25, 26, 28, 29, 31, 32, 33, 34};
  // The place in the list is the distance from F3: 28 is at index 2 and gives Shift-F5. Modifiers
  // already in `m` are kept.
  for (int i = 0; i < 8; ++i) {
    if (kShifted[i] == n) {
      m.shift = true;
      return Named(static_cast<NamedKey>(static_cast<int>(NamedKey::kF3) + i), m);
    }
  }
  return std::nullopt;
}

// Shared by both introducers, so ESC [ A and ESC O A are the same Up key.
std::optional<Parsed> LetterKey(uint8_t final, Modifiers m) {
  switch (final) {
    case 'A': return Named(NamedKey::kUp, m);
    case 'B': return Named(NamedKey::kDown, m);
    case 'C': return Named(NamedKey::kRight, m);
    case 'D': return Named(NamedKey::kLeft, m);
    case 'H': return Named(NamedKey::kHome, m);
    case 'F': return Named(NamedKey::kEnd, m);
    case 'P': return Named(NamedKey::kF1, m);
    case 'Q': return Named(NamedKey::kF2, m);
    case 'R': return Named(NamedKey::kF3, m);
    case 'S': return Named(NamedKey::kF4, m);
    default: return std::nullopt;
  }
}

// ESC [ ... final.
std::optional<Parsed> CsiKey(std::string_view seq) {
  // Needs at least three bytes, which SequenceKey checks; with fewer, size() - 3 would wrap
  // around. For ESC [ A the body is empty.
  const uint8_t final = Byte(seq, seq.size() - 1);
  std::string_view body = seq.substr(2, seq.size() - 3);
  if (seq.size() == 4 && Byte(seq, 2) == '[') {  // Linux console F1 to F5
    if (final >= 'A' && final <= 'E')
      return Named(static_cast<NamedKey>(static_cast<int>(NamedKey::kF1) + (final - 'A')));
    return std::nullopt;
  }
  // Private markers (<, =, >, ?) start replies and reports, not keys; so do
  // intermediates.
  for (const char ch : body)
    if (!(ch >= '0' && ch <= ';')) return std::nullopt;
  const std::vector<int> params = Parameters(body);
  switch (final) {
    case '~': {
      // The character code is the third parameter here: ESC [ 27 ; 5 ; 97 ~ is character 97 with
      // modifier code 5. It has to be tested first, as the ordinary ~ keys below refuse more than
      // two parameters.
      if (params[0] == 27 && params.size() >= 3) {  // xterm modifyOtherKeys
        const auto m = ModifiersAt(params, 1);
        if (!m) return std::nullopt;
        return Character(static_cast<char32_t>(params[2]), *m);
      }
      const auto m = ModifiersAt(params, 1);
      if (!m || params.size() > 2) return std::nullopt;
      return TildeKey(params[0], *m);
    }
    case '^': case '$': case '@': {  // rxvt: Ctrl, Shift, Ctrl-Shift
      if (params.size() != 1) return std::nullopt;
      Modifiers m;
      // '^' sets Ctrl alone, '$' Shift alone and '@' both. The numbers are those of the ~ keys, so
      // ESC [ 3 ^ is Ctrl-Delete.
      m.ctrl = final != '$';
      m.shift = final != '^';
      return TildeKey(params[0], m);
    }
    case 'u': {  // CSI code ; modifiers u
      const auto m = ModifiersAt(params, 1);
      if (!m || params[0] == 0) return std::nullopt;
      return Character(static_cast<char32_t>(params[0]), *m);
    }
    case 'Z': {
      auto m = ModifiersAt(params, 1);
      if (!m) return std::nullopt;
      // The final letter itself stands for Shift-Tab, so Shift is set even when the parameter does
      // not mention it.
      m->shift = true;
      return Named(NamedKey::kTab, *m);
    }
    case 'a': return Named(NamedKey::kUp, {.shift = true});  // rxvt Shift-arrows
    case 'b': return Named(NamedKey::kDown, {.shift = true});
    case 'c': return Named(NamedKey::kRight, {.shift = true});
    case 'd': return Named(NamedKey::kLeft, {.shift = true});
    default: break;
  }
  // CSI 1 ; m X, and the older CSI m X with the modifier alone.
  std::optional<Modifiers> m;
  // ESC [ 1 ; 5 C and ESC [ 5 C both come out with modifier code 5, and ESC [ C, whose single
  // parameter counts as 0, with none. With two parameters the first may only be 1 or absent, so
  // ESC [ 2 ; 5 C is no key.
  if (params.size() > 2) return std::nullopt;
  if (params.size() == 2) {
    if (params[0] > 1) return std::nullopt;
    m = ModifiersAt(params, 1);
  } else {
    m = ModifiersAt(params, 0);
  }
  if (!m) return std::nullopt;
  return LetterKey(final, *m);
}

// ESC O [modifier] final: keypad application mode and VT100 keys.
std::optional<Parsed> Ss3Key(std::string_view seq) {
  const uint8_t final = Byte(seq, seq.size() - 1);
  const std::vector<int> params = Parameters(seq.substr(2, seq.size() - 3));
  // The last parameter is the modifier, so ESC O 5 P and ESC O 1 ; 5 P agree. Parameters returns
  // at least one value, so the index cannot wrap.
  const auto m = ModifiersAt(params, params.size() - 1);
  if (!m) return std::nullopt;
  // The ten letters stand for the keypad digits in order: 'u' is five after 'p' and gives '5'.
  if (final >= 'p' && final <= 'y') return Character(U'0' + (final - 'p'), *m);
  switch (final) {
    case 'M': return Named(NamedKey::kEnter, *m);
    case 'I': return Named(NamedKey::kTab, *m);
    case 'j': return Character('*', *m);
    case 'k': return Character('+', *m);
    case 'l': return Character(',', *m);
    case 'm': return Character('-', *m);
    case 'n': return Character('.', *m);
    case 'o': return Character('/', *m);
    case 'X': return Character('=', *m);
    case 'a': return Named(NamedKey::kUp, {.ctrl = true});  // rxvt Ctrl-arrows
    case 'b': return Named(NamedKey::kDown, {.ctrl = true});
    case 'c': return Named(NamedKey::kRight, {.ctrl = true});
    case 'd': return Named(NamedKey::kLeft, {.ctrl = true});
    default: return LetterKey(final, *m);
  }
}

std::optional<Parsed> SequenceKey(std::string_view seq) {
  if (seq.size() < 3) return std::nullopt;
  if (seq[1] == '[') return CsiKey(seq);
  if (seq[1] == 'O') return Ss3Key(seq);
  return std::nullopt;
}

constexpr std::string_view kPasteStart = "\x1b[200~";
constexpr std::string_view kPasteEnd = "\x1b[201~";

// A sequence without a PC key vanishes silently here. Where a character has none, the callers add
// kNoKey themselves, so that it can be reported.
void PushKey(std::vector<DecodedInput>& input, std::optional<PcKey> key) {
  if (key) input.push_back({DecodedInput::Kind::kKey, *key});
}

void KeysOnly(const std::vector<DecodedInput>& input, std::vector<PcKey>& keys) {
  for (const DecodedInput& in : input)
    if (in.kind == DecodedInput::Kind::kKey) keys.push_back(in.key);
}

}  // namespace

void KeyDecoder::AddSequence(const KeySequence& sequence) {
  if (sequence.bytes.size() < 2 || sequence.bytes[0] != kEsc) return;
  // Esc and a printable key is Alt with that key, whatever a description says.
  if (sequence.bytes.size() == 2 && Byte(sequence.bytes, 1) >= 0x20 && Byte(sequence.bytes, 1) != 0x7F) return;
  table_.Add(sequence);
  // The remembered sequence may mean something else with the new entry, so the shortcut in Decode
  // must not replay its old key.
  last_sequence_.clear();
}

void KeyDecoder::AddSequences(const std::vector<KeySequence>& sequences) {
  for (const KeySequence& s : sequences) AddSequence(s);
}

KeyDecoder::KeyDecoder(bool utf8)
    : charset_(utf8 ? InputCharset::Utf8() : InputCharset::ForCodeset("ISO-8859-1")) {}

void KeyDecoder::Feed(std::string_view bytes, std::vector<DecodedInput>& input) {
  buffer_.append(bytes);
  Decode(input, false);
}

void KeyDecoder::Timeout(std::vector<DecodedInput>& input) {
  // Silence does not end a paste; only its end mark does. Bytes held back in the middle of one
  // wait for the next read, however long that takes.
  if (in_paste_) return;
  // After a silence the next bytes belong to a new key, not to a dropped sequence. This comes
  // before Decode, as ResolveTimedOut may set the flag again for a sequence cut off just now.
  dropping_csi_ = false;
  Decode(input, true);
}

void KeyDecoder::Feed(std::string_view bytes, std::vector<PcKey>& keys) {
  // This form loses paste marks and kNoKey entries: pasted text comes out as if it had been typed.
  std::vector<DecodedInput> input;
  Feed(bytes, input);
  KeysOnly(input, keys);
}

void KeyDecoder::Timeout(std::vector<PcKey>& keys) {
  std::vector<DecodedInput> input;
  Timeout(input);
  KeysOnly(input, keys);
}

KeyDecoder::Extent KeyDecoder::CharacterExtent(std::string_view bytes) const {
  const InputCharset::Character c = charset_.Next(bytes);
  switch (c.scan) {
    case InputCharset::Scan::kIncomplete: return {Scan::kIncomplete, 0};
    case InputCharset::Scan::kComplete: return {Scan::kComplete, c.length, c.code};
    case InputCharset::Scan::kInvalid: break;
  }
  return {Scan::kInvalid, c.length};
}

KeyDecoder::Extent KeyDecoder::EscapeExtent(std::string_view bytes) const {
  // While a longer sequence of the terminal's own may still arrive, wait:
  // the keys must not depend on how the bytes were split into reads.
  if (IsTableProperPrefix(bytes)) return {Scan::kIncomplete, 0};
  if (const KeySequence* match = TableMatch(bytes)) return {Scan::kComplete, match->bytes.size()};
  // Stands when no branch below decides, as for a lone Esc, which may be the key or the start of a
  // sequence.
  Extent grammar{Scan::kIncomplete, 0};
  if (bytes.size() >= 2) {
    const uint8_t second = Byte(bytes, 1);
    if (second == '[' || second == 'O') {
      grammar = {Scan::kIncomplete, 0};
      if (second == '[' && bytes.size() >= 3 && Byte(bytes, 2) == '[') {
        // The second '[' would pass for a final byte in the loop below and cut the sequence to
        // three bytes, leaving the letter of ESC [ [ A to be typed as text.
        if (bytes.size() >= 4) grammar = IsFinal(Byte(bytes, 3)) ? Extent{Scan::kComplete, 4} : Extent{Scan::kInvalid, 3};
      } else {
        for (std::size_t i = 2; i < bytes.size(); ++i) {
          const uint8_t b = Byte(bytes, i);
          // rxvt ends Shift-modified keys with '$', an intermediate byte.
          const bool rxvt_dollar = second == '[' && b == '$' && i > 2 && Byte(bytes, i - 1) >= '0' &&
                                   Byte(bytes, i - 1) <= '9';
          if (IsFinal(b) || rxvt_dollar) {
            grammar = {Scan::kComplete, i + 1};
            break;
          }
          const bool inner = IsParameter(b) || (second == '[' && IsIntermediate(b));
          if (!inner) {
            // ESC [ or ESC O then an ordinary key: Alt with '[' or 'O'.
            grammar = i == 2 ? Extent{Scan::kComplete, 2} : Extent{Scan::kInvalid, i};
            break;
          }
          // Reached at 64 bytes without an end. Decode drops these and, through dropping_csi_, the
          // tail still to come, so that a long report is not typed as text.
          if (i + 1 >= kMaxSequence) {
            grammar = {Scan::kOverlong, i + 1};
            break;
          }
        }
      }
    } else if (second == static_cast<uint8_t>(kEsc)) {
      if (bytes.size() >= 3) {
        const uint8_t third = Byte(bytes, 2);
        if (third == '[' || third == 'O') {
          // The inner sequence is measured without the first Esc and one is added back: ESC ESC [
          // A has 3 + 1 bytes. The recursion goes one level deep, since the inner second byte is
          // '[' or 'O'.
          const Extent inner = EscapeExtent(bytes.substr(1));
          grammar = inner.scan == Scan::kIncomplete ? inner : Extent{inner.scan, inner.length + 1};
        } else {
          grammar = {Scan::kComplete, 2};  // Alt-Esc
        }
      }
    } else if (second >= 0x80) {
      // The whole character is measured along with its Esc, so that none of its bytes is left to
      // be decoded alone. EscapeKey then finds no key for it.
      const Extent character = CharacterExtent(bytes.substr(1));
      grammar = character.scan == Scan::kIncomplete ? character : Extent{character.scan, character.length + 1};
    } else {
      grammar = {Scan::kComplete, 2};  // Alt and a key
    }
  }
  return grammar;
}

std::optional<PcKey> KeyDecoder::EscapeKey(std::string_view seq) const {
  // The lengths must agree: a table entry that covers just the start of `seq` does not name it.
  if (const KeySequence* match = TableMatch(seq); match != nullptr && match->bytes.size() == seq.size())
    return NamedKeyCode(match->key, match->modifiers);
  if (seq.size() == 2) {
    const uint8_t second = Byte(seq, 1);
    if (second >= 0x80) return std::nullopt;
    return AltKey(second);
  }
  if (seq[1] == kEsc) {  // Alt held with a key that sends a sequence
    const std::string_view inner = seq.substr(1);
    // The part after the first Esc is looked up like any sequence, table first, and Alt is added
    // to the modifiers it brings: ESC ESC [ 1 ; 5 C is Right with both Ctrl and Alt.
    std::optional<Parsed> parsed;
    if (const KeySequence* match = TableMatch(inner); match != nullptr && match->bytes.size() == inner.size())
      parsed = Named(match->key, match->modifiers);
    else
      parsed = SequenceKey(inner);
    if (!parsed) return std::nullopt;
    parsed->modifiers.alt = true;
    return CodeOf(*parsed);
  }
  const std::optional<Parsed> parsed = SequenceKey(seq);
  if (!parsed) return std::nullopt;
  return CodeOf(*parsed);
}

// Called for an escape sequence still unfinished when the time is up. Returns how many bytes are
// settled, at least one, which keeps Decode moving forward.
std::size_t KeyDecoder::ResolveTimedOut(std::string_view bytes, std::vector<DecodedInput>& keys) {
  // The longest of the terminal's own sequences that did arrive stands; what
  // follows it is decoded afresh.
  if (const KeySequence* match = TableMatch(bytes)) {
    PushKey(keys, NamedKeyCode(match->key, match->modifiers));
    return match->bytes.size();
  }
  if (bytes.size() == 1) {
    PushKey(keys, NamedKeyCode(NamedKey::kEscape));
  } else if (bytes.size() == 2 && Byte(bytes, 1) < 0x80) {
    // ESC [, ESC O, ESC ESC, or a prefix of this terminal's own sequences.
    PushKey(keys, AltKey(Byte(bytes, 1)));
  } else if (bytes.size() >= 2) {
    const uint8_t second = Byte(bytes, 1);
    // What arrived is dropped without a key, and so is its tail if that comes late: after ESC [ 1
    // and a timeout, a following ;5C would otherwise be typed as three characters.
    dropping_csi_ = second == '[' || second == 'O' || (second == static_cast<uint8_t>(kEsc) && bytes.size() >= 3);
  }
  return bytes.size();
}

// True once the end mark has been taken. False means that the buffer is used up or that the bytes
// from `pos` on cannot be judged yet; Decode then stops and keeps them.
bool KeyDecoder::DecodePaste(std::size_t& pos, std::vector<DecodedInput>& input) {
  while (pos < buffer_.size()) {
    const std::string_view rest = std::string_view(buffer_).substr(pos);
    const uint8_t first = Byte(rest, 0);
    if (first == static_cast<uint8_t>(kEsc)) {
      if (rest.starts_with(kPasteEnd)) {
        pos += kPasteEnd.size();
        in_paste_ = false;
        paste_breaks_ = 0;  // line breaks at the end are dropped
        input.push_back({DecodedInput::Kind::kPasteEnd, {}});
        return true;
      }
      if (kPasteEnd.starts_with(rest)) return false;  // the end mark may be arriving
      ++pos;  // an escape in pasted text is dropped
      continue;
    }
    if (first == '\r' || first == '\n') {
      // A CR at the end of a read waits for its successor, or a CR LF split between two reads
      // would count as two breaks.
      if (first == '\r' && rest.size() == 1) return false;  // CR LF counts once
      pos += first == '\r' && rest[1] == '\n' ? std::size_t{2} : std::size_t{1};
      ++paste_breaks_;
      continue;
    }
    const Extent extent = CharacterExtent(rest);
    if (extent.scan == Scan::kIncomplete) return false;
    pos += extent.length;
    // Line breaks are held back until something follows them, and each then becomes a space: "a",
    // two breaks and "b" give a, two spaces, b. The count is a member because the text may
    // continue in a later read.
    for (; paste_breaks_ > 0; --paste_breaks_) PushKey(input, CharacterKey(U' '));
    if (extent.scan != Scan::kComplete) {
      input.push_back({DecodedInput::Kind::kNoKey, {}});
      continue;
    }
    const char32_t c = extent.character == U'\t' ? U' ' : extent.character;
    if (c < 0x20 || c == 0x7F) continue;  // no control character ends anything
    const std::optional<PcKey> key = CharacterKey(c);
    if (key) PushKey(input, key);
    else input.push_back({DecodedInput::Kind::kNoKey, {}});
  }
  return false;
}

// `pos` only moves forward and buffer_ is left unchanged until the end, so the views taken from it
// stay valid throughout the loop.
void KeyDecoder::Decode(std::vector<DecodedInput>& keys, bool timed_out) {
  std::size_t pos = 0;
  while (pos < buffer_.size()) {
    if (in_paste_) {
      if (!DecodePaste(pos, keys)) break;
      continue;
    }
    const std::string_view rest = std::string_view(buffer_).substr(pos);
    const uint8_t first = Byte(rest, 0);
    if (dropping_csi_) {
      // Skips the rest of a sequence already given up. Its final byte goes too; any other byte
      // ends the skipping and is decoded as usual below.
      if (IsParameter(first) || IsIntermediate(first)) {
        ++pos;
        continue;
      }
      dropping_csi_ = false;
      if (IsFinal(first)) {
        ++pos;
        continue;
      }
    }
    // The key pressed again, as cursor keys are: the same bytes mean the
    // same key.
    if (first == static_cast<uint8_t>(kEsc) && !last_sequence_.empty() && rest == last_sequence_) {
      pos += rest.size();
      PushKey(keys, last_key_);
      continue;
    }
    const Extent extent = first == static_cast<uint8_t>(kEsc) ? EscapeExtent(rest) : CharacterExtent(rest);
    if (extent.scan == Scan::kIncomplete) {
      // Without a timeout the unit stays in buffer_ and is scanned again from its start with the
      // next read.
      if (!timed_out) break;
      if (first == static_cast<uint8_t>(kEsc)) {
        pos += ResolveTimedOut(rest, keys);
      } else {
        pos += rest.size();
        keys.push_back({DecodedInput::Kind::kNoKey, {}});  // half a character
      }
      continue;
    }
    const std::string_view unit = rest.substr(0, extent.length);
    pos += extent.length;
    if (extent.scan == Scan::kOverlong) dropping_csi_ = true;
    // A bad byte in plain text is reported, while a broken escape sequence disappears without a
    // trace.
    if (extent.scan == Scan::kInvalid && first != static_cast<uint8_t>(kEsc))
      keys.push_back({DecodedInput::Kind::kNoKey, {}});
    if (extent.scan != Scan::kComplete) continue;
    // Handled before the sequence is remembered below; otherwise a second paste mark could be
    // replayed as a key and its text taken for typing.
    if (unit == kPasteStart) {
      in_paste_ = true;
      paste_breaks_ = 0;
      keys.push_back({DecodedInput::Kind::kPasteStart, {}});
      continue;
    }
    std::optional<PcKey> key;
    if (first == static_cast<uint8_t>(kEsc)) {
      key = EscapeKey(unit);
      // Only a sequence that came alone is kept: what a longer read makes of
      // the same start can differ.
      if (unit.size() == rest.size()) {
        last_sequence_.assign(unit);
        last_key_ = key;
      }
    } else {
      key = CharacterKey(extent.character);
      if (!key) keys.push_back({DecodedInput::Kind::kNoKey, {}});
    }
    PushKey(keys, key);
  }
  // What remains is an unfinished unit, or nothing.
  buffer_.erase(0, pos);
}

std::chrono::milliseconds EscapeDelay(const char* escdelay) {
  constexpr std::chrono::milliseconds kDefault{25};
  if (escdelay == nullptr || *escdelay == '\0') return kDefault;
  char* end = nullptr;
  const long value = std::strtol(escdelay, &end, 10);
  // strtol stops at the first character that is no part of a number, so "50ms" and "abc" both give
  // the default. "0" is accepted as no delay, and 90000 is cut to 60000.
  if (*end != '\0' || value < 0) return kDefault;
  return std::chrono::milliseconds(std::min(value, 60000L));
}

}  // namespace host
