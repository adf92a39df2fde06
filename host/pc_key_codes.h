#pragma once
// The codes a PC keyboard BIOS gives for the keys a terminal can report:
// the character and scan code of ordinary keys on a US layout, and the
// extended codes of function, cursor and editing keys with Shift, Ctrl or
// Alt held.
#include <cstdint>
#include <optional>

#include "console/key_queue.h"

namespace host {

enum class NamedKey : uint8_t {
  kF1, kF2, kF3, kF4, kF5, kF6, kF7, kF8, kF9, kF10, kF11, kF12,
  kHome, kUp, kPageUp, kLeft, kRight, kEnd, kDown, kPageDown, kInsert, kDelete,
  kTab, kEnter, kBackspace, kEscape,
};

// Which of Shift, Ctrl and Alt were held.  As in the BIOS, Alt wins over
// Ctrl and Ctrl over Shift when several are held.
struct Modifiers {
  bool shift = false;
  bool alt = false;
  bool ctrl = false;
  bool operator==(const Modifiers&) const = default;
  // The xterm parameter: 1 + (1 shift, 2 alt, 4 ctrl, 8 meta); meta counts as
  // Alt.  Values outside 1..16 give nothing.
  static std::optional<Modifiers> FromXterm(int parameter);
};

// The code of a named key; nothing when the PC has no code for the
// combination (Ctrl-Alt, for one).
std::optional<console::PcKey> NamedKeyCode(NamedKey key, Modifiers modifiers = {});

// An ordinary character typed: its code page 437 byte, with the scan code
// of the US key that makes it where there is one.  Control characters 0 to
// 31 and 127 give the keys a PC gives for them (8 and 127 Backspace, 9 Tab,
// 13 Enter, 27 Esc, 1 to 26 Ctrl-A to Ctrl-Z, 0 Ctrl-2).  Nothing for a
// character that code page 437 lacks.
std::optional<console::PcKey> CharacterKey(char32_t character);

// Alt held with an ASCII key (letters either case, digits, punctuation,
// Backspace, Tab, Enter, Esc); nothing when the PC has no Alt code for it.
std::optional<console::PcKey> AltKey(char32_t character);

// The same with Ctrl as well as whatever else (for reports that name the
// key and its modifiers, such as CSI u): Ctrl-letter gives the control
// character.
std::optional<console::PcKey> ModifiedCharacterKey(char32_t character, Modifiers modifiers);

}  // namespace host
