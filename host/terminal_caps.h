#pragma once
// What the terminal's description offers for drawing the screen, read once
// from terminfo, and how its sequences with parameters are spelled.
//
// The common ANSI forms of the cursor sequences ("ESC [ %i%p1%d ; %p2%d H"
// and the like) are spelled here directly; anything else goes through
// tiparm, whose interpreter costs about a thousand instructions a call.
#include <cstddef>
#include <string>

namespace host {

// A string capability of the current terminal without its padding
// ("$<5>": delays that tputs would make, which nothing here needs); empty
// when the description lacks it.
std::string TerminfoString(const char* name);

// One terminfo string with up to two numeric parameters.
class ParamSequence {
 public:
  ParamSequence() = default;
  explicit ParamSequence(std::string capability);

  bool empty() const { return capability_.empty(); }
  const std::string& capability() const { return capability_; }
  // Appends the sequence for (p1) or (p1, p2).
  void AppendTo(std::string& out, int p1) const;
  void AppendTo(std::string& out, int p1, int p2) const;
  // How many bytes AppendTo would add.
  std::size_t Length(int p1) const;
  std::size_t Length(int p1, int p2) const;

 private:
  void AppendGeneral(std::string& out, int p1, int p2, int count) const;

  std::string capability_;
  // The plain form: prefix, %p1%d, middle, [%p2%d, suffix], each parameter
  // plus one when `increment_` (%i).
  bool plain_ = false;
  bool increment_ = false;
  int plain_parameters_ = 0;
  std::string prefix_;
  std::string middle_;
  std::string suffix_;
};

struct TerminalCaps {
  std::string address_text;  // cup, as the description has it
  ParamSequence address;     // cup
  ParamSequence to_column;     // hpa
  ParamSequence to_row;        // vpa
  ParamSequence right_by;       // cuf
  ParamSequence left_by;        // cub
  std::string right1;        // cuf1
  std::string left1;         // cub1
  std::string line_start;      // cr
  std::string clear;         // clear
  std::string erase_line;         // el
  std::string exit_attributes;      // sgr0
  std::string original_colours;     // op
  std::string bold;
  std::string blink;
  std::string reverse;              // rev
  ParamSequence foreground;         // setaf
  ParamSequence background;         // setab
  std::string margins_off;          // rmam
  std::string margins_on;           // smam
  bool auto_margins = false;        // am: writing the last column moves on
  bool margin_glitch = false;       // xenl: ... but only with the next glyph
  bool erase_in_colour = false;     // bce: erasing takes the background
  bool move_in_attributes = false;  // msgr: moving keeps attributes safe
  int colours = 0;                  // colors
  int pairs = 0;
  int no_colour_video = 0;          // ncv: attributes colours hide (A_ bits)

  // From the current terminal (after setupterm or newterm).  A description
  // without cursor addressing gets the ANSI one.
  static TerminalCaps FromTerminfo();
};

}  // namespace host
