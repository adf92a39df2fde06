/*
 * Turns the terminfo entry of the current terminal into ready strings, flags and numbers, and
 * spells out sequences that take parameters. TerminalCaps::FromTerminfo pulls each capability in
 * through TerminfoString, Flag or Number. A ParamSequence parses its capability once, when
 * constructed, into literal pieces; AppendTo and Length then only join or measure those pieces,
 * and fall back to tiparm when the capability did not fit the simple pattern.
 */
#include "host/terminal_caps.h"

#include <curses.h>

#include <charconv>
#include <string_view>
#include <utility>

namespace host {
namespace {

// Row first, then column; %i adds one to both, so callers count from zero.
constexpr const char* kAnsiCursorAddress = "\033[%i%p1%d;%p2%dH";

// Without the padding ("$<5>", "$<2*/>") that tputs would turn into
// delays: nothing this program draws on needs them, and the bytes must
// never reach the terminal as text.
std::string WithoutPadding(std::string_view value) {
  std::string out;
  out.reserve(value.size());
  for (std::size_t i = 0; i < value.size(); ++i) {
    if (value[i] == '$' && i + 1 < value.size() && value[i + 1] == '<') {
      // A "$<" with no closing '>' after these characters is kept as ordinary text. In "a$<5>b"
      // the scan stops at index 4, and the loop's ++i then steps past the '>', giving "ab".
      const std::size_t end = value.find_first_not_of("0123456789.*/", i + 2);
      if (end != std::string_view::npos && value[end] == '>') {
        i = end;
        continue;
      }
    }
    out.push_back(value[i]);
  }
  return out;
}

// tigetflag gives -1 for a name that is not a boolean capability, so a bare truth test would be
// wrong.
bool Flag(const char* name) { return tigetflag(name) > 0; }

// tigetnum reports an absent or non-numeric capability as a negative number; both become 0 here.
int Number(const char* name) {
  const int value = tigetnum(name);
  return value < 0 ? 0 : value;
}

void AppendNumber(std::string& out, int value) {
  // Room for any 32-bit int with its sign (11 characters), so the conversion cannot run out of
  // space.
  char digits[16];
  const auto result = std::to_chars(digits, digits + sizeof digits, value);
  out.append(digits, result.ptr);
}

// Must agree with what AppendNumber writes, sign included: -12 starts at 2 and one division makes
// it 3.
std::size_t Digits(int value) {
  std::size_t count = value < 0 ? 2 : 1;
  for (int v = value < 0 ? -value : value; v >= 10; v /= 10) ++count;
  return count;
}

// Takes `literal` (text without %, "%%" as one %) off the front of `rest`.
bool TakeLiteral(std::string_view& rest, std::string& literal) {
  while (!rest.empty()) {
    if (rest[0] != '%') {
      literal.push_back(rest[0]);
      rest.remove_prefix(1);
    } else if (rest.size() >= 2 && rest[1] == '%') {
      literal.push_back('%');
      rest.remove_prefix(2);
    } else {
      // A parameter operator or a lone '%' stays in `rest` for the caller to match.
      break;
    }
  }
  return true;
}

// Leaves `rest` untouched on a mismatch, so the caller can try another form.
bool TakePrefix(std::string_view& rest, std::string_view what) {
  if (rest.substr(0, what.size()) != what) return false;
  rest.remove_prefix(what.size());
  return true;
}

}  // namespace

std::string TerminfoString(const char* name) {
  const char* value = tigetstr(name);
  // tigetstr returns (char*)-1 for a name that is not a string capability; that pointer must not
  // be read.
  if (value == nullptr || value == reinterpret_cast<char*>(-1)) return {};
  return WithoutPadding(value);
}

// For "\033[%i%p1%d;%p2%dH" this gives prefix "\033[", increment, middle ";" and suffix "H", so
// (4, 9) is spelled "\033[5;10H".
ParamSequence::ParamSequence(std::string capability) : capability_(std::move(capability)) {
  // The plain form: literal [%i] literal %p1%d literal [%p2%d literal].
  std::string_view rest = capability_;
  TakeLiteral(rest, prefix_);
  if (TakePrefix(rest, "%i")) {
    increment_ = true;
    TakeLiteral(rest, prefix_);
  }
  // Conditionals, as many setaf strings have, stop here with plain_ still false, and so does an
  // empty capability.
  if (!TakePrefix(rest, "%p1%d")) return;
  TakeLiteral(rest, middle_);
  plain_parameters_ = 1;
  if (TakePrefix(rest, "%p2%d")) {
    plain_parameters_ = 2;
    TakeLiteral(rest, suffix_);
  }
  // Anything left over means the pieces do not describe the whole string.
  plain_ = rest.empty();
}

void ParamSequence::AppendGeneral(std::string& out, int p1, int p2, int count) const {
  const char* result = count == 1 ? tiparm(capability_.c_str(), p1) : tiparm(capability_.c_str(), p1, p2);
  // Copied at once, because tiparm reuses its own buffer on the next call.
  if (result != nullptr) out += result;
}

void ParamSequence::AppendTo(std::string& out, int p1) const {
  // A plain sequence with another number of parameters also goes to tiparm; an empty one adds
  // nothing.
  if (!plain_ || plain_parameters_ != 1) {
    if (!empty()) AppendGeneral(out, p1, 0, 1);
    return;
  }
  out += prefix_;
  AppendNumber(out, increment_ ? p1 + 1 : p1);
  out += middle_;
}

void ParamSequence::AppendTo(std::string& out, int p1, int p2) const {
  if (!plain_ || plain_parameters_ != 2) {
    if (!empty()) AppendGeneral(out, p1, p2, 2);
    return;
  }
  out += prefix_;
  AppendNumber(out, increment_ ? p1 + 1 : p1);
  out += middle_;
  AppendNumber(out, increment_ ? p2 + 1 : p2);
  out += suffix_;
}

// Counts without building the string where it can. A missing capability gives 0, so check empty()
// before comparing lengths as costs.
std::size_t ParamSequence::Length(int p1) const {
  if (plain_ && plain_parameters_ == 1) return prefix_.size() + Digits(increment_ ? p1 + 1 : p1) + middle_.size();
  std::string scratch;
  AppendTo(scratch, p1);
  return scratch.size();
}

std::size_t ParamSequence::Length(int p1, int p2) const {
  if (plain_ && plain_parameters_ == 2)
    return prefix_.size() + Digits(increment_ ? p1 + 1 : p1) + middle_.size() + Digits(increment_ ? p2 + 1 : p2) +
           suffix_.size();
  std::string scratch;
  AppendTo(scratch, p1, p2);
  return scratch.size();
}

TerminalCaps TerminalCaps::FromTerminfo() {
  TerminalCaps caps;
  caps.address_text = TerminfoString("cup");
  // The text is replaced before the ParamSequence is built, so the two members agree.
  if (caps.address_text.empty()) caps.address_text = kAnsiCursorAddress;
  caps.address = ParamSequence(caps.address_text);
  caps.to_column = ParamSequence(TerminfoString("hpa"));
  caps.to_row = ParamSequence(TerminfoString("vpa"));
  caps.right_by = ParamSequence(TerminfoString("cuf"));
  caps.left_by = ParamSequence(TerminfoString("cub"));
  caps.right1 = TerminfoString("cuf1");
  caps.left1 = TerminfoString("cub1");
  caps.line_start = TerminfoString("cr");
  caps.clear = TerminfoString("clear");
  caps.erase_line = TerminfoString("el");
  caps.exit_attributes = TerminfoString("sgr0");
  caps.original_colours = TerminfoString("op");
  caps.bold = TerminfoString("bold");
  caps.blink = TerminfoString("blink");
  caps.reverse = TerminfoString("rev");
  caps.foreground = ParamSequence(TerminfoString("setaf"));
  caps.background = ParamSequence(TerminfoString("setab"));
  caps.margins_off = TerminfoString("rmam");
  caps.margins_on = TerminfoString("smam");
  caps.auto_margins = Flag("am");
  caps.margin_glitch = Flag("xenl");
  caps.erase_in_colour = Flag("bce");
  caps.move_in_attributes = Flag("msgr");
  caps.colours = Number("colors");
  caps.pairs = Number("pairs");
  caps.no_colour_video = Number("ncv");
  return caps;
}

}  // namespace host
