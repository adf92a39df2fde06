/*
 * Checks how three locale settings decide on UTF-8, and that a terminal host not yet started
 * queues no keys and refuses to wait for them.
 */
#include "host/terminal_host.h"

#include <gtest/gtest.h>

#include "console/headless_host.h"
#include "console/key_queue.h"
#include "console/pc.h"

namespace host {
namespace {

TEST(LocaleNamesUtf8Test, TheFirstSetVariableDecides) {
  struct Case {
    const char* lc_all;
    const char* lc_ctype;
    const char* lang;
    bool utf8;
  };
  // An empty string counts as unset, so {"", "", "de_DE.UTF-8"} falls through to lang, while "C"
  // in lc_all decides alone. Letter case, the hyphen and an @ suffix make no difference.
  const Case cases[] = {
      {nullptr, nullptr, "de_DE.UTF-8", true},   {nullptr, nullptr, "en_US.utf8", true},
      {nullptr, nullptr, "C", false},             {nullptr, nullptr, nullptr, false},
      {"", "", "de_DE.UTF-8", true},              {"C", nullptr, "de_DE.UTF-8", false},
      {nullptr, "de_DE.ISO-8859-1", "C.UTF-8", false}, {"POSIX", "C.UTF-8", "C.UTF-8", false},
      {nullptr, "fr_FR.Utf-8@euro", nullptr, true},
  };
  // A null is shown as "-", since streaming a null char pointer is undefined.
  for (const Case& c : cases)
    EXPECT_EQ(LocaleNamesUtf8(c.lc_all, c.lc_ctype, c.lang), c.utf8)
        << (c.lc_all ? c.lc_all : "-") << " " << (c.lc_ctype ? c.lc_ctype : "-") << " " << (c.lang ? c.lang : "-");
}

TEST(TerminalHostTest, BeforeStartItTouchesNothing) {
  TerminalHost terminal;
  EXPECT_FALSE(terminal.started());
  console::HeadlessHost headless;
  console::Pc pc(headless);
  console::KeyQueue queue;
  // Without a start these four calls, Stop included, must return without throwing.
  terminal.PollKeys(queue);
  terminal.Present(pc);
  terminal.Bell();
  terminal.Stop();
  EXPECT_TRUE(queue.empty());
  EXPECT_THROW(terminal.WaitForKeys(pc, queue), std::logic_error);
}

}  // namespace
}  // namespace host
