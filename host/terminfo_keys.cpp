/*
 * Turns the terminal description held by curses into a list of byte sequences, with the key and
 * modifiers for each. A fixed table pairs capability names with keys; one function looks the names
 * up in the description that cur_term points to, and the other puts a different description there
 * for the length of one such lookup. Both rely on that process-wide pointer, so neither may run
 * while other code is changing it.
 */
#include "host/terminfo_keys.h"

#include <curses.h>
#include <term.h>
#include <unistd.h>

#include <array>

namespace host {
namespace {

struct Capability {
  const char* name;
  NamedKey key;
  Modifiers modifiers;
};

// F13 and above mean different keys on different terminals (Shift-F1 on
// xterm, Shift-F3 on the Linux console); the decoder's own grammar reads
// those, so they are left out here.
constexpr Modifiers kCtrl{.ctrl = true};
constexpr Modifiers kAlt{.alt = true};
// The size is written out: one entry too many fails to compile, but one too few leaves a null name
// at the end that would be handed to tigetstr. In the extended names the final 5 goes with Ctrl
// and the final 3 with Alt.
constexpr std::array<Capability, 47> kCapabilities = {{
    {"kf1", NamedKey::kF1, {}},     {"kf2", NamedKey::kF2, {}},       {"kf3", NamedKey::kF3, {}},
    {"kf4", NamedKey::kF4, {}},     {"kf5", NamedKey::kF5, {}},       {"kf6", NamedKey::kF6, {}},
    {"kf7", NamedKey::kF7, {}},     {"kf8", NamedKey::kF8, {}},       {"kf9", NamedKey::kF9, {}},
    {"kf10", NamedKey::kF10, {}},   {"kf11", NamedKey::kF11, {}},     {"kf12", NamedKey::kF12, {}},
    {"khome", NamedKey::kHome, {}}, {"kend", NamedKey::kEnd, {}},     {"kcuu1", NamedKey::kUp, {}},
    {"kcud1", NamedKey::kDown, {}}, {"kcub1", NamedKey::kLeft, {}},   {"kcuf1", NamedKey::kRight, {}},
    {"kpp", NamedKey::kPageUp, {}}, {"knp", NamedKey::kPageDown, {}}, {"kich1", NamedKey::kInsert, {}},
    {"kdch1", NamedKey::kDelete, {}}, {"kcbt", NamedKey::kTab, {.shift = true}},
    {"kent", NamedKey::kEnter, {}},
    {"kHOM5", NamedKey::kHome, kCtrl}, {"kEND5", NamedKey::kEnd, kCtrl}, {"kUP5", NamedKey::kUp, kCtrl},
    {"kDN5", NamedKey::kDown, kCtrl},  {"kLFT5", NamedKey::kLeft, kCtrl}, {"kRIT5", NamedKey::kRight, kCtrl},
    {"kPRV5", NamedKey::kPageUp, kCtrl}, {"kNXT5", NamedKey::kPageDown, kCtrl},
    {"kIC5", NamedKey::kInsert, kCtrl}, {"kDC5", NamedKey::kDelete, kCtrl},
    {"kHOM3", NamedKey::kHome, kAlt}, {"kEND3", NamedKey::kEnd, kAlt}, {"kUP3", NamedKey::kUp, kAlt},
    {"kDN3", NamedKey::kDown, kAlt},  {"kLFT3", NamedKey::kLeft, kAlt}, {"kRIT3", NamedKey::kRight, kAlt},
    {"kPRV3", NamedKey::kPageUp, kAlt}, {"kNXT3", NamedKey::kPageDown, kAlt},
    {"kIC3", NamedKey::kInsert, kAlt}, {"kDC3", NamedKey::kDelete, kAlt},
    {"kLFT", NamedKey::kLeft, {.shift = true}}, {"kRIT", NamedKey::kRight, {.shift = true}},
    {"kDC", NamedKey::kDelete, {.shift = true}},
}};

}  // namespace

std::vector<KeySequence> TerminfoKeys() {
  std::vector<KeySequence> keys;
  // tigetstr reads from cur_term, so with no description loaded the answer is an empty list.
  if (cur_term == nullptr) return keys;
  for (const Capability& cap : kCapabilities) {
    const char* value = tigetstr(cap.name);
    // (char*)-1 marks a name that is not a string capability.
    if (value == nullptr || value == reinterpret_cast<char*>(-1) || *value == '\0') continue;
    keys.push_back(KeySequence{value, cap.key, cap.modifiers});
  }
  return keys;
}

std::vector<KeySequence> TerminfoKeysFor(const std::string& term) {
  TERMINAL* const previous = cur_term;
  // Given a place for the error, setupterm returns on failure; given a null pointer it would print
  // a message and exit the program.
  int error = 0;
  std::vector<KeySequence> keys;
  if (setupterm(term.c_str(), STDOUT_FILENO, &error) == OK) {
    // The lookup has to come before the switch back, because TerminfoKeys reads whatever cur_term
    // points to at that moment.
    keys = TerminfoKeys();
    TERMINAL* const loaded = set_curterm(previous);
    del_curterm(loaded);
  } else {
    set_curterm(previous);
  }
  return keys;
}

}  // namespace host
