#pragma once
// verbtool run in-process on behalf of a fuzz target, and what a target
// does when a property fails: it describes the failure and aborts, so that
// libFuzzer keeps the input as a crash.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace fuzzing {

struct ToolRun {
  std::vector<std::string> args;
  int status = -1;
  std::string out;
  std::string err;
};

// One verbtool command with `input` as its standard input.
ToolRun RunVerbtool(std::vector<std::string> args, const std::string& input = "");

[[noreturn]] void PropertyFailed(const std::string& what, const ToolRun* run = nullptr);
inline void Require(bool holds, const std::string& what, const ToolRun* run = nullptr) {
  if (!holds) PropertyFailed(what, run);
}

// What is wrong with `text` as something shown on a terminal: not UTF-8, or
// a control character other than a line feed and those in `allowed`.
// nullopt when nothing is.
std::optional<std::string> RawBytesIn(std::string_view text, std::string_view allowed = {});

// The text as lines, without their line feeds; a last line without one
// counts too.
std::vector<std::string_view> SplitLines(std::string_view text);

}  // namespace fuzzing
