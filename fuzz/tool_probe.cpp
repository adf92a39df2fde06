/*
 * Runs verbtool inside the fuzzing process, with string streams in place of its standard streams,
 * and keeps arguments, exit status and output together in a ToolRun. A check that finds something
 * wrong hands that ToolRun to PropertyFailed, which prints it and aborts. The text helpers inspect
 * output: one looks for bytes unfit for a terminal, the other cuts lines.
 */
#include "fuzz/tool_probe.h"

#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "tools/model/cp437_codec.h"
#include "tools/model/quote_input.h"
#include "tools/verbtool.h"

namespace fuzzing {
namespace {

// Long outputs are cut in the report; the input itself is what libFuzzer keeps.
// Shown escaped: the report goes to a terminal too.
std::string Excerpt(const std::string& text) {
  constexpr std::size_t kShown = 2000;
  if (text.size() <= kShown) return tools::EscapeControls(text);
  // The cut comes before the escaping, so the count is of raw bytes: a text of 2500 bytes shows
  // 2000 and "500 more bytes".
  return tools::EscapeControls(text.substr(0, kShown)) + "\n[... " + std::to_string(text.size() - kShown) +
         " more bytes]";
}

}  // namespace

ToolRun RunVerbtool(std::vector<std::string> args, const std::string& input) {
  std::istringstream in(input);
  std::ostringstream out;
  std::ostringstream err;
  tools::Verbtool tool;
  ToolRun run;
  run.status = tool.Run(args, in, out, err);
  run.args = std::move(args);
  run.out = out.str();
  run.err = err.str();
  return run;
}

void PropertyFailed(const std::string& what, const ToolRun* run) {
  std::fprintf(stderr, "\n==== property failed: %s\n", tools::EscapeControls(what).c_str());
  if (run != nullptr) {
    std::string command = "verbtool";
    for (const auto& arg : run->args) command += " " + tools::EscapeControls(arg);
    std::fprintf(stderr, "command: %s\nexit status: %d\n-- standard output:\n%s\n-- standard error:\n%s\n",
                 command.c_str(), run->status, Excerpt(run->out).c_str(), Excerpt(run->err).c_str());
  }
  std::fflush(stderr);
  std::abort();
}

std::optional<std::string> RawBytesIn(std::string_view text, std::string_view allowed) {
  for (std::size_t pos = 0; pos < text.size();) {
    const std::size_t at = pos;
    const auto c = tools::NextCodePoint(text, pos);
    if (!c) return "not UTF-8 at byte " + std::to_string(at);
    const bool control = *c < 0x20 || (*c >= 0x7F && *c < 0xA0);
    // Code points from 0x80 up are refused before the cast to char, which could not hold them;
    // `allowed` can excuse only ASCII controls, such as a tab.
    if (control && *c != U'\n' && (*c >= 0x80 || allowed.find(static_cast<char>(*c)) == std::string_view::npos))
      return "control character " + std::to_string(static_cast<unsigned>(*c)) + " at byte " + std::to_string(at);
  }
  return std::nullopt;
}

std::vector<std::string_view> SplitLines(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    // Without a line feed `end` is npos and substr takes the rest. An empty line between two line
    // feeds is kept as an empty view.
    lines.push_back(text.substr(0, end));
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
  }
  return lines;
}

}  // namespace fuzzing
