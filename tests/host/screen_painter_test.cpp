// The painter drawing into a pseudo-terminal: what the terminal receives.
#include "host/screen_painter.h"

#include <curses.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "console/headless_host.h"
#include "console/pc.h"
#include "host/pty_screen.h"

namespace host {
namespace {

// Rows and columns count from 1. Nothing here wraps or clips, so the caller keeps the text within
// the row.
void Write(console::Pc& pc, int row, int column, const std::string& bytes, uint8_t attribute = 7) {
  for (std::size_t i = 0; i < bytes.size(); ++i)
    pc.SetCell(row, column + static_cast<int>(i), static_cast<uint8_t>(bytes[i]), attribute);
}

// The index is the byte's value, so all.substr(240) starts at byte 240.
std::string AllBytes() {
  std::string bytes;
  for (int b = 0; b < 256; ++b) bytes.push_back(static_cast<char>(b));
  return bytes;
}

// Fails unless `output` is well-formed UTF-8 whose only control characters
// are Esc and the cursor motions the painter may use (BS, HT, LF, CR).
::testing::AssertionResult OnlyGlyphsAndTerminalControls(const std::string& output) {
  for (std::size_t i = 0; i < output.size();) {
    const auto b = static_cast<unsigned char>(output[i]);
    if (b < 0x80) {
      const bool allowed = b >= 0x20 ? b != 0x7F : (b == 0x1B || b == 8 || b == 9 || b == 10 || b == 13);
      if (!allowed) return ::testing::AssertionFailure() << "control byte " << int{b} << " at " << i;
      ++i;
      continue;
    }
    // The first byte gives the length. Continuation bytes and 0xC0 and 0xC1, which could start
    // nothing but overlong forms, give 0 and fail.
    const std::size_t n = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC2 ? 2 : 0;
    if (n == 0 || i + n > output.size()) return ::testing::AssertionFailure() << "bad UTF-8 at " << i;
    // Keeps the payload bits of the first byte; each further byte adds six. E2 98 BA gives 2, then
    // 0x98, then 0x263A, the smiley.
    char32_t c = b & (n == 2 ? 0x1F : n == 3 ? 0x0F : 0x07);
    for (std::size_t k = 1; k < n; ++k) {
      const auto cont = static_cast<unsigned char>(output[i + k]);
      if ((cont & 0xC0) != 0x80) return ::testing::AssertionFailure() << "bad UTF-8 at " << i;
      c = (c << 6) | (cont & 0x3F);
    }
    // Valid UTF-8 can still encode a control: C2 9B is U+009B, which a terminal may read as the
    // start of a control sequence.
    if (c >= 0x80 && c <= 0x9F) return ::testing::AssertionFailure() << "C1 control at " << i;
    i += n;
  }
  return ::testing::AssertionSuccess();
}

// Whether some ESC [ ... m of `output` has `parameter` among its parameters.
bool HasSgrParameter(const std::string& output, const std::string& parameter) {
  for (std::size_t at = output.find("\x1b["); at != std::string::npos; at = output.find("\x1b[", at + 1)) {
    const std::size_t end = output.find_first_not_of("0123456789;", at + 2);
    // Sequences with another final byte, such as a cursor motion, are passed over, as are those
    // with a question mark.
    if (end == std::string::npos || output[end] != 'm') continue;
    const std::string parameters = output.substr(at + 2, end - at - 2);
    std::size_t start = 0;
    for (;;) {
      const std::size_t semicolon = parameters.find(';', start);
      // Compares whole parameters, so 4 is not found in 44. At the last parameter the length wraps
      // to a huge value and substr stops at the end of the string.
      if (parameters.substr(start, semicolon - start) == parameter) return true;
      if (semicolon == std::string::npos) break;
      start = semicolon + 1;
    }
  }
  return false;
}

// Whether `text` is drawn in `output` with nothing but control sequences
// between its characters.
bool HasDrawn(const std::string& output, const std::string& text) {
  // Tries each place where the first character occurs, since that letter may also be the final
  // byte of a control sequence. The text must not be empty.
  for (std::size_t at = output.find(text[0]); at != std::string::npos; at = output.find(text[0], at + 1)) {
    std::size_t i = at;
    std::size_t matched = 0;
    while (matched < text.size() && i < output.size()) {
      if (output[i] == text[matched]) {
        ++matched;
        ++i;
      } else if (output[i] == '\x1b' && i + 1 < output.size() && output[i + 1] == '[') {
        // Jumps over the parameters to the final byte. An escape of another form ends this
        // attempt, and the search goes on from the next start.
        i = output.find_first_not_of("0123456789;?", i + 2);
        if (i == std::string::npos) break;
        ++i;  // the final byte
      } else {
        break;
      }
    }
    if (matched == text.size()) return true;
  }
  return false;
}

class ScreenPainterTest : public ::testing::Test {
 protected:
  // Declared before pc_, which is built from it and must be destroyed first.
  console::HeadlessHost host_;
  console::Pc pc_{host_};
  ScreenPainter painter_;
};

TEST_F(ScreenPainterTest, DataBytesReachTheTerminalOnlyAsGlyphs) {
  PtyScreen pty("xterm-256color", "C.UTF-8");
  ASSERT_TRUE(pty.ok());
  painter_.Setup(true, pty.output_fd());
  painter_.Show(pc_);
  // Throws away the first full paint, so the output examined later comes from the second update.
  pty.Take();
  // Written out raw, these bytes would set the window title and clear the screen. As cell contents
  // they have to appear as pictures.
  Write(pc_, 2, 1, "\x1b]0;title\x07\x1b[2J\x9b");
  const std::string all = AllBytes();
  // The 256 values fill three rows of 80 cells and 16 cells of a fourth.
  Write(pc_, 5, 1, all.substr(0, 80));
  Write(pc_, 6, 1, all.substr(80, 80));
  Write(pc_, 7, 1, all.substr(160, 80));
  Write(pc_, 8, 1, all.substr(240));
  painter_.Show(pc_);
  const std::string output = pty.Take();
  // ESC shows as a left arrow, 0x07 as a bullet and 0x9B as a cent sign, while the letters between
  // them stay as they are.
  EXPECT_NE(output.find("\xe2\x86\x90]0;title\xe2\x80\xa2\xe2\x86\x90[2J\xc2\xa2"), std::string::npos);
  EXPECT_EQ(output.find("\x1b]0;"), std::string::npos);
  EXPECT_EQ(output.find("\x1b[2J"), std::string::npos);
  EXPECT_TRUE(OnlyGlyphsAndTerminalControls(output));
  EXPECT_NE(output.find("\xe2\x98\xba\xe2\x98\xbb\xe2\x99\xa5"), std::string::npos);  // bytes 1-3
  EXPECT_NE(output.find("\xe2\x8c\x82"), std::string::npos);                          // byte 127
}

TEST_F(ScreenPainterTest, WithoutUtf8EveryByteIsAsciiAndNoCellIsLostToABlank) {
  PtyScreen pty("xterm-256color", "C");
  ASSERT_TRUE(pty.ok());
  painter_.Setup(false, pty.output_fd());
  const std::string all = AllBytes();
  // Bytes 1 to 31, a bar and bytes 128 to 175 make 31 + 1 + 48 = 80 cells, exactly one row. The
  // expected text has a visible character for each, so a glyph turned into a blank would break the
  // match.
  Write(pc_, 5, 1, all.substr(1, 31) + "|" + all.substr(128, 48));
  painter_.Show(pc_);
  const std::string output = pty.Take();
  for (const char c : output) EXPECT_LT(static_cast<unsigned char>(c), 0x80);
  EXPECT_NE(output.find("oOv****#o#mfdd*><|!PS_|^v><L-^v|CueaaaaceeeiiiAAEaAooouuyOUcLYPfaiounNao?--%%!<>"),
            std::string::npos);
}

// A Latin-1 locale compiled into a folder of the test's own (localedef, from
// the locales package), found through LOCPATH.
class Latin1Locale {
 public:
  Latin1Locale() {
    char folder[] = "/tmp/verbed-locale.XXXXXX";
    // Leaves ok_ false, so the test stops at its first check instead of running in another locale.
    if (::mkdtemp(folder) == nullptr) return;
    folder_ = folder;
    const std::string command =
        "localedef -i de_DE -f ISO-8859-1 '" + folder_ + "/de_DE.ISO-8859-1' >/dev/null 2>&1";
    const int status = std::system(command.c_str());
    static_cast<void>(status);  // localedef warns with a status of 1; the files decide
    // The command's status does not tell a warning from a failure, so the compiled character table
    // is looked for instead.
    ok_ = ::access((folder_ + "/de_DE.ISO-8859-1/LC_CTYPE").c_str(), R_OK) == 0;
    const char* before = std::getenv("LOCPATH");
    had_locpath_ = before != nullptr;
    // Copied before setenv, which may invalidate the pointer getenv returned.
    if (had_locpath_) locpath_ = before;
    ::setenv("LOCPATH", folder_.c_str(), 1);
  }
  ~Latin1Locale() {
    if (had_locpath_) ::setenv("LOCPATH", locpath_.c_str(), 1);
    else ::unsetenv("LOCPATH");
    if (!folder_.empty()) {
      const int status = std::system(("rm -rf '" + folder_ + "'").c_str());
      static_cast<void>(status);
    }
  }
  Latin1Locale(const Latin1Locale&) = delete;
  Latin1Locale& operator=(const Latin1Locale&) = delete;
  bool ok() const { return ok_; }

 private:
  std::string folder_;
  bool ok_ = false;
  bool had_locpath_ = false;
  std::string locpath_;
};

TEST_F(ScreenPainterTest, InALatin1LocaleTheGlyphsLatin1HasGoOutInIt) {
  // Must come before the PtyScreen, whose setlocale finds the locale through LOCPATH; being
  // declared first, it also outlives it.
  Latin1Locale locale;
  ASSERT_TRUE(locale.ok()) << "localedef could not compile de_DE.ISO-8859-1";
  PtyScreen pty("xterm-256color", "de_DE.ISO-8859-1");
  ASSERT_TRUE(pty.ok());
  // UTF-8 is off as in the plain C locale, so the difference in output comes from the locale
  // alone.
  painter_.Setup(false, pty.output_fd());
  // ä ö ü ß Ä Ö Ü é, then box drawing and a smiley, which Latin-1 lacks.
  Write(pc_, 5, 1, "\x84\x94\x81\xE1\x8E\x99\x9A\x82|\xC4\xB3\xDA\x01|");
  painter_.Show(pc_);
  const std::string output = pty.Take();
  // The code page's 0x84 leaves as 0xE4, the same letter in Latin-1. The two lines, the corner and
  // the smiley fall back to -, |, + and o.
  EXPECT_NE(output.find("\xE4\xF6\xFC\xDF\xC4\xD6\xDC\xE9|-|+o|"), std::string::npos);
}

TEST_F(ScreenPainterTest, ColoursAreAlwaysExplicit) {
  struct Case {
    const char* term;
    uint8_t attribute;
    std::vector<std::string> expected;  // SGR parameters
  };
  // The low four bits are the foreground, the next three the background, and 0x80 is blink. 0x1E
  // is yellow on blue: 93 and 44 with bright colours, or bold 1 with 33 where the terminal has
  // eight. 0x60 gives 43 because the PC numbers colours in another order than the terminal. The
  // vt100 has no colours, so 0x70 becomes reverse video, 7.
  const Case cases[] = {
      {"xterm-256color", 0x07, {"37", "40"}},
      {"xterm-256color", 0x1E, {"93", "44"}},
      {"xterm-256color", 0x4F, {"97", "41"}},
      {"xterm-256color", 0x87, {"5", "37", "40"}},
      {"xterm", 0x1E, {"1", "33", "44"}},
      {"xterm", 0x60, {"30", "43"}},
      {"vt100", 0x70, {"7"}},
  };
  for (const Case& c : cases) {
    PtyScreen pty(c.term, "C.UTF-8");
    ASSERT_TRUE(pty.ok()) << c.term;
    ScreenPainter painter;
    painter.Setup(true, pty.output_fd());
    // Fills the whole screen, so cells in the default attribute cannot supply the parameters
    // looked for.
    for (int row = 1; row <= 25; ++row) Write(pc_, row, 1, std::string(80, 'x'), c.attribute);
    painter.Show(pc_);
    const std::string output = pty.Take();
    // Each wanted SGR parameter in some ESC [ ... m of the output.
    for (const std::string& parameter : c.expected)
      EXPECT_TRUE(HasSgrParameter(output, parameter)) << c.term << " " << int{c.attribute} << " wants " << parameter;
    // Done inside the loop, while this case's terminal is still open.
    painter.Teardown();
  }
}

TEST_F(ScreenPainterTest, OnlyWhatChangedIsSent) {
  PtyScreen pty("xterm-256color", "C.UTF-8");
  ASSERT_TRUE(pty.ok());
  painter_.Setup(true, pty.output_fd());
  Write(pc_, 3, 1, "ABCDEFGHIJ");
  painter_.Show(pc_);
  EXPECT_NE(pty.Take().find("ABCDEFGHIJ"), std::string::npos);
  painter_.Show(pc_);
  // Not a single byte may go out for an unchanged screen, not even a cursor motion.
  EXPECT_EQ(pty.Take(), "");
  Write(pc_, 3, 6, "z");
  painter_.Show(pc_);
  const std::string output = pty.Take();
  EXPECT_NE(output.find('z'), std::string::npos);
  // The z replaces the F in column 6. The five letters before it are already on the terminal, and
  // sending them again would mean the row was repainted.
  EXPECT_EQ(output.find("ABCDE"), std::string::npos);
}

// A write the terminal refused (here /dev/full's "no space") leaves its
// contents unknown: the next update paints the whole screen again instead
// of leaving the lost change out.
TEST_F(ScreenPainterTest, AfterAFailedWriteTheNextUpdateRepaintsEverything) {
  PtyScreen pty("xterm-256color", "C.UTF-8");
  ASSERT_TRUE(pty.ok());
  // A duplicate gives the painter a descriptor that can be pointed elsewhere, while the pty's own
  // stays intact.
  const int fd = ::dup(pty.output_fd());
  ASSERT_GE(fd, 0);
  painter_.Setup(true, fd);
  Write(pc_, 3, 1, "ABCDEFGHIJ");
  painter_.Show(pc_);
  EXPECT_NE(pty.Take().find("ABCDEFGHIJ"), std::string::npos);
  const int full = ::open("/dev/full", O_WRONLY);
  ASSERT_GE(full, 0);
  // Puts /dev/full under the number the painter already holds, so its next write fails without the
  // painter being told of a change.
  ASSERT_EQ(::dup2(full, fd), fd);
  Write(pc_, 3, 6, "z");
  painter_.Show(pc_);  // refused
  ASSERT_EQ(::dup2(pty.output_fd(), fd), fd);
  ::close(full);
  painter_.Show(pc_);
  const std::string output = pty.Take();
  // Nothing changed between the two updates, so comparing cells alone would send nothing, and the
  // z would be missing. The whole word shows that the row was painted again.
  EXPECT_TRUE(HasDrawn(output, "ABCDEzGHIJ")) << output;
  painter_.Teardown();
  ::close(fd);
}

// Blanks at the end of a row are erased (ESC [ K) only in a rendition an
// erase makes: a vt100-like terminal erases in plain video whatever is on,
// so reverse-video blanks are written out.  A terminal emulator may erase in
// the current rendition and show no difference, so the bytes decide.
TEST_F(ScreenPainterTest, BlanksAtARowsEndAreErasedOnlyInPlainVideo) {
  struct Case {
    const char* term;
    uint8_t attribute;
    bool erased;
  };
  // The vt100 rows differ in the attribute alone. Bold text, 0x0F, leaves a blank looking plain,
  // so erasing is allowed, while reverse video, 0x70, shows in a blank and is not.
  const Case cases[] = {{"vt100", 0x07, true}, {"vt100", 0x70, false}, {"vt100", 0x0F, true}, {"xterm", 0x07, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.term) + " attribute " + std::to_string(c.attribute));
    PtyScreen pty(c.term, "C.UTF-8");
    ASSERT_TRUE(pty.ok());
    console::HeadlessHost host;
    console::Pc pc(host);
    ScreenPainter painter;
    painter.Setup(true, pty.output_fd());
    // A hidden cursor keeps shape and visibility changes out of the output compared below.
    pc.bios().SetCursorShape({0x20, 7});
    // Fills the row first, so that the blanks written next are changes and have to be sent in some
    // form.
    Write(pc, 6, 1, std::string(80, 'X'), c.attribute);
    painter.Show(pc);
    pty.Take();
    // The row's text goes; its blanks stay, from column 11 to the end.
    Write(pc, 6, 1, "abcdefghij" + std::string(70, ' '), c.attribute);
    painter.Show(pc);
    const std::string output = pty.Take();
    const std::string erase = "\x1b[K";
    EXPECT_EQ(output.find(erase) != std::string::npos, c.erased) << output;
    if (!c.erased) {
      // With no erase, all 70 blanks must be in the output, or the old X would stay visible.
      EXPECT_TRUE(HasDrawn(output, "abcdefghij" + std::string(70, ' '))) << output;
    }
    painter.Teardown();
  }
}

TEST_F(ScreenPainterTest, CursorShapeIsSentWhenItChangesAndAfterTheCursorReturns) {
  PtyScreen pty("xterm-256color", "C.UTF-8");
  ASSERT_TRUE(pty.ok());
  painter_.Setup(true, pty.output_fd());
  console::VideoBios& bios = pc_.bios();
  bios.SetCursorPosition(0, 2, 4);
  // The two numbers are the first and last scan line of the cursor: 6 to 7 is a low bar, drawn as
  // an underline, and 0 to 7 fills the cell as a block.
  bios.SetCursorShape({6, 7});
  painter_.Show(pc_);
  std::string output = pty.Take();
  EXPECT_NE(output.find("\x1b[3 q"), std::string::npos);  // underline
  EXPECT_TRUE(painter_.shape_changed());
  painter_.Show(pc_);
  // The shape has not changed, so it is not sent a second time.
  EXPECT_EQ(pty.Take().find(" q"), std::string::npos);
  bios.SetCursorShape({0, 7});
  painter_.Show(pc_);
  EXPECT_NE(pty.Take().find("\x1b[1 q"), std::string::npos);  // block
  // The bit 0x20 in the first number hides the cursor. Its shape does not matter then, so hiding
  // is all that is sent.
  bios.SetCursorShape({0x20, 7});
  painter_.Show(pc_);
  output = pty.Take();
  EXPECT_NE(output.find("\x1b[?25l"), std::string::npos);
  EXPECT_EQ(output.find(" q"), std::string::npos);
  bios.SetCursorShape({0, 7});
  painter_.Show(pc_);
  output = pty.Take();
  const std::size_t shown = output.find("\x1b[?25h");
  ASSERT_NE(shown, std::string::npos);
  // The search starts at the point where the cursor is switched on, because a shape sent earlier
  // would not count. It is the block from before the hiding, so comparing shapes alone would leave
  // it out.
  EXPECT_NE(output.find("\x1b[1 q", shown), std::string::npos);  // again, after cnorm
  EXPECT_EQ(painter_.shape_reset(), "\x1b[0 q");
  EXPECT_NE(painter_.RestoreBytesWithShape().find("\x1b[0 q"), std::string::npos);
  // The plain restore bytes leave the shape alone; the variant with the shape adds the reset.
  EXPECT_EQ(painter_.RestoreBytes().find(" q"), std::string::npos);
  EXPECT_NE(painter_.RestoreBytes().find("\x1b[?1049l"), std::string::npos);  // main screen
}

// This terminal type offers no sequence for the shape, so the painter falls back to two cursor
// strengths: 0 to 7 gives the strong one, 6 to 7 the normal one.
TEST_F(ScreenPainterTest, WithoutShapeSequencesATallCursorIsTheVeryVisibleOne) {
  PtyScreen pty("screen-256color", "C.UTF-8");
  ASSERT_TRUE(pty.ok());
  painter_.Setup(true, pty.output_fd());
  pc_.bios().SetCursorShape({0, 7});
  painter_.Show(pc_);
  std::string output = pty.Take();
  EXPECT_NE(output.find("\x1b[34l"), std::string::npos);  // cvvis
  pc_.bios().SetCursorShape({6, 7});
  painter_.Show(pc_);
  output = pty.Take();
  EXPECT_NE(output.find("\x1b[34h"), std::string::npos);  // cnorm
  EXPECT_EQ(output.find(" q"), std::string::npos);
  // Stays false because no shape was sent, so there is none to reset.
  EXPECT_FALSE(painter_.shape_changed());
}

TEST_F(ScreenPainterTest, ASmallTerminalShowsANoticeAndTheWholeScreenReturns) {
  PtyScreen pty("xterm-256color", "C.UTF-8");
  ASSERT_TRUE(pty.ok());
  painter_.Setup(true, pty.output_fd());
  // Seven letters from column 74 end in column 80, and writing that cell could make a terminal
  // scroll.
  Write(pc_, 25, 74, "LASTROW");  // up to the bottom right cell
  Write(pc_, 1, 1, "FIRST");
  painter_.Show(pc_);
  pty.Take();
  // Sets the size of the terminal and of ncurses; Resized then tells the painter, which must hear
  // of it before the next Show.
  pty.Resize(20, 60);
  painter_.Resized();
  painter_.Show(pc_);
  std::string output = pty.Take();
  EXPECT_NE(output.find("Terminal 60x20 is too small: verbed needs 80x24"), std::string::npos);
  EXPECT_NE(output.find("Keys wait for a larger terminal"), std::string::npos);
  // The upper left part of the program's screen stays visible beside the notice.
  EXPECT_NE(output.find("FIRST"), std::string::npos);
  pty.Resize(25, 80);
  painter_.Resized();
  painter_.Show(pc_);
  output = pty.Take();
  // The last cell may come with the right margin switched off around it.
  EXPECT_TRUE(HasDrawn(output, "LASTROW"));
  // The program wrote nothing in the meantime, so its screen must be repainted from the cells it
  // still holds, and the notice must be gone.
  EXPECT_NE(output.find("FIRST"), std::string::npos);
  EXPECT_EQ(output.find("too small"), std::string::npos);
}

}  // namespace
}  // namespace host
