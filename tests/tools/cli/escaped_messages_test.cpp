// Messages repeat file names and arguments as they were given; what would
// act on a terminal (escape sequences, other control characters, bytes that
// are not UTF-8) reaches standard error escaped.  Found by command_line_fuzz.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/tools/tool_fixture.h"
#include "tools/model/quote_input.h"

namespace {

using testing_support::TempFolder;
using tools_test::RunTool;

TEST(EscapedMessagesTest, EscapeControlsKeepsTextAndEscapesWhatATerminalWouldAct) {
  struct Case {
    std::string text;
    std::string shown;
  };
  const Case cases[] = {
      {"plain text\n", "plain text\n"},
      {"W\xC3\xB6rter.tsv", "W\xC3\xB6rter.tsv"},         // UTF-8 as it is
      {"\x1B[2J", "\\x1B[2J"},                            // escape
      {"a\tb\rc\x7F", "a\\x09b\\x0Dc\\x7F"},              // tab, carriage return, DEL
      {"\xC2\x9B" "31m", "\\xC2\\x9B31m"},                // C1 control (CSI) in UTF-8
      {"\x9B" "31m\xFF", "\\x9B31m\\xFF"},                // bytes that are not UTF-8
      {"\xE2\x82", "\\xE2\\x82"},                         // a sequence cut short
      {std::string("a\0b", 3), "a\\x00b"},
  };
  for (const auto& c : cases) EXPECT_EQ(tools::EscapeControls(c.text), c.shown) << c.shown;
}

TEST(EscapedMessagesTest, NamesAndArgumentsInMessagesReachTheTerminalEscaped) {
  TempFolder folder;
  const std::string evil = "x\x1B]0;owned\x07\x1B[2J\x9B";
  const std::string shown = "x\\x1B]0;owned\\x07\\x1B[2J\\x9B";
  struct Case {
    const char* name;
    std::vector<std::string> args;
    std::string expected;  // a part of the message
  };
  const Case cases[] = {
      {"missing import file", {"-C", folder.path(), "import", evil}, shown + ": No such file"},
      {"missing folder", {"-C", evil, "check"}, shown + "/verblist.vrb"},
      {"unknown option", {"check", "--" + evil}, shown},
      {"unknown command", {evil}, shown},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto result = RunTool(c.args);
    EXPECT_EQ(result.status, 2);
    EXPECT_NE(result.err.find(c.expected), std::string::npos) << result.err;
    for (const char raw : {'\x1B', '\x07', '\x9B'}) EXPECT_EQ(result.err.find(raw), std::string::npos) << result.err;
  }

  // The import file's name in every line of its error list.
  folder.Write(evil, "\tgehen\tZ\t\t\t\t\t\n");
  const auto refused = RunTool({"-C", folder.path(), "import", folder.File(evil)});
  EXPECT_EQ(refused.status, 1);
  EXPECT_NE(refused.err.find(shown + ":1: letters:"), std::string::npos) << refused.err;
  EXPECT_EQ(refused.err.find('\x1B'), std::string::npos) << refused.err;
}

}  // namespace
