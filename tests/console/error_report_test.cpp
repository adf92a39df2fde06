/*
 * These tests pin where ShowErrorStop puts its lines and how it treats pending keys. Each scripts
 * the host's keys and console state first, makes the call, then reads screen rows and the host's
 * counts of waits and unread keys.
 */
#include "console/error_report.h"

#include <gtest/gtest.h>

#include <string>

#include "common/temp_folder.h"
#include "console/error_stop.h"
#include "console/headless_host.h"
#include "console/pc.h"

namespace console {
namespace {

using testing_support::TempFolder;

// Takes off the padding blanks, so an empty row compares equal to "".
std::string Trimmed(std::string row) {
  while (!row.empty() && row.back() == ' ') row.pop_back();
  return row;
}

class ErrorReportTest : public ::testing::Test {
 protected:
  // The folder and host stay declared before pc_, which is built from both and must be destroyed
  // before them.
  TempFolder dir_;
  HeadlessHost host_;
  Pc pc_{host_, dir_.path()};
  const ErrorStop stop_{"Disk full", {0x1C40, 0x0022}};
};

TEST_F(ErrorReportTest, ReportStartsOnAFreshRowAndTheKeyWaitFollows) {
  host_.SetConsole(true);
  host_.Type("tk");  // one typed ahead, then the answer
  pc_.screen().MoveCursor(5, 1);
  pc_.screen().PrintText("abc", false);
  // "abc" leaves the cursor in mid-row 5, so the report moves to row 6, row 7 stays blank and the
  // prompt takes row 8.
  ShowErrorStop(pc_, stop_);
  EXPECT_EQ(Trimmed(pc_.RowText(5)), "abc");
  EXPECT_EQ(Trimmed(pc_.RowText(6)), "Disk full in module TORMALIX at address 1C40:0022");
  EXPECT_EQ(Trimmed(pc_.RowText(7)), "");
  EXPECT_EQ(Trimmed(pc_.RowText(8)), "Hit any key to return to system");
  EXPECT_EQ(pc_.screen().row(), 9);
  EXPECT_EQ(pc_.screen().column(), 1);
  EXPECT_EQ(host_.waits(), 1);
}

TEST_F(ErrorReportTest, ReportFromColumnOneStillBreaksTheLineFirst) {
  pc_.screen().MoveCursor(3, 1);
  // Row 3 is still empty, yet the report goes to row 4: the line break does not depend on the
  // column.
  ShowErrorStop(pc_, stop_);
  EXPECT_EQ(Trimmed(pc_.RowText(3)), "");
  EXPECT_EQ(Trimmed(pc_.RowText(4)), "Disk full in module TORMALIX at address 1C40:0022");
  // Not a console: no key wait.
  EXPECT_EQ(Trimmed(pc_.RowText(6)), "");
  EXPECT_EQ(host_.waits(), 0);
}

TEST_F(ErrorReportTest, KeysTypedBeforeAndAfterTheWaitAreDropped) {
  host_.SetConsole(true);
  // A key typed ahead at the host, the answer, and one that comes after it.
  host_.Type("tka");
  ShowErrorStop(pc_, stop_);
  EXPECT_EQ(host_.waits(), 1);
  EXPECT_EQ(host_.keys_left(), 0u) << "a key typed ahead answered the wait, or one after it was kept";
  EXPECT_TRUE(pc_.keyboard().queue().empty());

  // A key already in the queue does not answer the wait either.
  HeadlessHost host;
  host.SetConsole(true);
  Pc pc(host, dir_.path());
  // This key sits in the Pc's own queue, not at the host, so a wait count of 1 shows it was passed
  // over.
  pc.keyboard().queue().Push(CharKey('q'));
  host.Type("ka");
  ShowErrorStop(pc, stop_);
  EXPECT_EQ(host.waits(), 1) << "the queued key answered the wait";
  EXPECT_EQ(host.keys_left(), 0u);
  EXPECT_TRUE(pc.keyboard().queue().empty());
}

}  // namespace
}  // namespace console
