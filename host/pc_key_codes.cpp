/*
 * Turns a named key or a character, with the modifiers held, into a PC's character and scan code.
 * NamedKeyCode reads function and editing keys from tables and the others from a switch;
 * CharacterKey and AltKey hand Backspace, Tab, Enter and Esc to it. ModifiedCharacterKey passes
 * Alt on to AltKey and reduces Ctrl combinations to control characters for CharacterKey. No state
 * is kept, and a combination without a code gives nullopt.
 */
#include "host/pc_key_codes.h"

#include <array>

#include "console/code_page_437.h"

namespace host {
namespace {

using console::ExtendedKey;
using console::PcKey;

// Scan code of the US key that types each ASCII character 32 to 126,
// shifted or not; 0 where none.
constexpr std::array<uint8_t, 95> kAsciiScan = {
    57, 2,  40, 4,  5,  6,  8,  40, 10, 11, 9,  13, 51, 12, 52, 53,  //  !"#$%&'()*+,-./
    11, 2,  3,  4,  5,  6,  7,  8,  9,  10, 39, 39, 51, 13, 52, 53,  // 0-9 :;<=>?
    3,  30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50, 49, 24,  // @A-O
    25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44, 26, 43, 27, 7,  12,  // P-Z [\]^_
    41, 30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50, 49, 24,  // `a-o
    25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44, 26, 43, 27, 41,      // p-z {|}~
};

// The range check guards the index: 126 reads the last entry, 94, and anything outside gives 0.
uint8_t AsciiScan(char32_t c) {
  return (c >= 32 && c <= 126) ? kAsciiScan[c - 32] : 0;
}

// Extended codes per key: plain, Shift, Ctrl, Alt.  0 = no code.
struct KeyRow {
  uint8_t plain, shift, ctrl, alt;
};
// Rows must stay in NamedKey order, since NamedKeyCode uses the enumerator as index: Ctrl-F1 takes
// row 0, third number, 94.
constexpr std::array<KeyRow, 12> kFunctionKeys = {{
    {59, 84, 94, 104}, {60, 85, 95, 105}, {61, 86, 96, 106}, {62, 87, 97, 107},
    {63, 88, 98, 108}, {64, 89, 99, 109}, {65, 90, 100, 110}, {66, 91, 101, 111},
    {67, 92, 102, 112}, {68, 93, 103, 113}, {133, 135, 137, 139}, {134, 136, 138, 140},
}};
// Home, Up, PgUp, Left, Right, End, Down, PgDn, Ins, Del: Shift changes nothing.
constexpr std::array<KeyRow, 10> kEditingKeys = {{
    {71, 71, 119, 151}, {72, 72, 141, 152}, {73, 73, 132, 153}, {75, 75, 115, 155},
    {77, 77, 116, 157}, {79, 79, 117, 159}, {80, 80, 145, 160}, {81, 81, 118, 161},
    {82, 82, 146, 162}, {83, 83, 147, 163},
}};

std::optional<PcKey> FromRow(const KeyRow& row, Modifiers m) {
  const uint8_t scan = m.alt ? row.alt : m.ctrl ? row.ctrl : m.shift ? row.shift : row.plain;
  if (scan == 0) return std::nullopt;
  return ExtendedKey(scan);
}

}  // namespace

std::optional<Modifiers> Modifiers::FromXterm(int parameter) {
  if (parameter < 1 || parameter > 16) return std::nullopt;
  // Less 1, the parameter is a bit mask, and 10 is 2 plus 8, so Alt or meta sets alt. Parameter 6
  // leaves 5, Shift and Ctrl; 9 leaves 8, Alt alone.
  const int bits = parameter - 1;
  return Modifiers{(bits & 1) != 0, (bits & 10) != 0, (bits & 4) != 0};
}

std::optional<PcKey> NamedKeyCode(NamedKey key, Modifiers m) {
  const auto index = static_cast<std::size_t>(key);
  // These comparisons rely on the enumerators' order: F1 to F12 are 0 to 11, Home to Delete
  // follow, so kUp, 13, less kHome, 12, reads row 1.
  if (key <= NamedKey::kF12) return FromRow(kFunctionKeys[index], m);
  if (key <= NamedKey::kDelete) return FromRow(kEditingKeys[index - static_cast<std::size_t>(NamedKey::kHome)], m);
  switch (key) {
    case NamedKey::kTab:
      if (m.alt) return ExtendedKey(165);
      if (m.ctrl) return ExtendedKey(148);
      if (m.shift) return ExtendedKey(15);
      return PcKey{9, 15};
    case NamedKey::kEnter:
      if (m.alt) return ExtendedKey(28);
      if (m.ctrl) return PcKey{10, 28};
      return PcKey{13, 28};
    case NamedKey::kBackspace:
      if (m.alt) return ExtendedKey(14);
      if (m.ctrl) return PcKey{127, 14};
      return PcKey{8, 14};
    case NamedKey::kEscape:
      if (m.alt) return ExtendedKey(1);
      return PcKey{27, 1};
    default:
      return std::nullopt;
  }
}

std::optional<PcKey> CharacterKey(char32_t c) {
  switch (c) {
    case 0: return ExtendedKey(3);  // Ctrl-2
    case 8:
    case 127: return NamedKeyCode(NamedKey::kBackspace);
    case 9: return NamedKeyCode(NamedKey::kTab);
    case 13: return NamedKeyCode(NamedKey::kEnter);
    case 27: return NamedKeyCode(NamedKey::kEscape);
    case 28: return PcKey{28, 43};  // Ctrl-backslash
    case 29: return PcKey{29, 27};  // Ctrl-]
    case 30: return PcKey{30, 7};   // Ctrl-6
    case 31: return PcKey{31, 12};  // Ctrl-minus
    default: break;
  }
  // The switch has taken the other control characters, so only letters arrive here: 3 plus 96 is
  // 'c', scan code 46.
  if (c < 32) return PcKey{static_cast<uint8_t>(c), AsciiScan(c + 96)};  // Ctrl-letter
  if (c < 127) return PcKey{static_cast<uint8_t>(c), AsciiScan(c)};
  const int byte = console::UnicodeToCp437(c);
  if (byte < 0) return std::nullopt;
  return PcKey{static_cast<uint8_t>(byte), 0};
}

std::optional<PcKey> AltKey(char32_t c) {
  switch (c) {
    case 8:
    case 127: return NamedKeyCode(NamedKey::kBackspace, {.alt = true});
    case 9: return NamedKeyCode(NamedKey::kTab, {.alt = true});
    case 13: return NamedKeyCode(NamedKey::kEnter, {.alt = true});
    case 27: return NamedKeyCode(NamedKey::kEscape, {.alt = true});
    case ' ': return PcKey{' ', 57};
    default: break;
  }
  // Both characters of a key share its scan code, so '!' and '1' each find 2 and give 120.
  const uint8_t scan = AsciiScan(c);
  if (scan == 0) return std::nullopt;
  // The top row has codes of its own under Alt: 1..9, 0, -, = give 120..131.
  if (scan >= 2 && scan <= 13) return ExtendedKey(static_cast<uint8_t>(scan + 118));
  return ExtendedKey(scan);
}

std::optional<PcKey> ModifiedCharacterKey(char32_t c, Modifiers m) {
  if (m.alt) return AltKey(c);
  if (m.ctrl) {
    // The low five bits are the same in either case: 'C', 67, gives 3. Ctrl-H, Ctrl-I and Ctrl-M
    // thus become plain Backspace, Tab and Enter, while codes 8, 9 and 13 below keep their Ctrl.
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) return CharacterKey((c & 0x1F));
    switch (c) {
      case '2': case '@': case ' ': return CharacterKey(0);
      case '[': return CharacterKey(27);
      case '\\': return CharacterKey(28);
      case ']': return CharacterKey(29);
      case '6': case '^': return CharacterKey(30);
      case '-': case '_': return CharacterKey(31);
      case 8: case 127: return NamedKeyCode(NamedKey::kBackspace, m);
      case 9: return NamedKeyCode(NamedKey::kTab, m);
      case 13: return NamedKeyCode(NamedKey::kEnter, m);
      default: return std::nullopt;
    }
  }
  // Shift counts for Tab alone; otherwise it is ignored, so a shifted character must arrive as
  // such, 'A' rather than 'a'.
  if (c == 9 && m.shift) return NamedKeyCode(NamedKey::kTab, m);
  return CharacterKey(c);
}

}  // namespace host
