// check: each kind of fault on a small broken pair of files, a clean pair,
// and the exit statuses.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/tools/tool_fixture.h"

namespace {

using testing_support::TempFolder;
using tools_test::Entry;
using tools_test::Image;
using tools_test::RunTool;

// Note starts count from 1, so 1 with length 10 covers all of it, and a start of 0 stands for no
// note.
const std::string kNotes = "0123456789";  // 10 bytes

TEST(CheckTest, ReportsEveryKindOfFaultWithItsEntry) {
  TempFolder folder;
  // Entries are numbered from 1 and all but the first carry one fault. Delta starts on byte 10,
  // the last one, and is reported as not loaded, while zz starts at 9 and is reported as running
  // past the end. The ten loose bytes after the records are counted as entry 11.
  tools_test::WriteFiles(folder, Image({
                                           Entry("alpha", 2, 1, 3),
                                           Entry("beta", 2, -5, 3),
                                           Entry("beta", 2),
                                           Entry("Delta", 2, 10, 2),
                                           Entry("gamma", 2, 0, 3),
                                           Entry("epsilon", 2),
                                           Entry("zeta", 2, 2, -2),
                                           Entry("zz", 2, 9, 5),
                                           Entry("~omega", 2),
                                           Entry("aaa", 2),
                                       },
                                       kNotes, "0123456789"));
  const auto result = RunTool({"-C", folder.path(), "check"});
  // Findings go to standard output with status 1; status 2 is kept for files that can't be read.
  EXPECT_EQ(result.status, 1);
  EXPECT_TRUE(result.err.empty()) << result.err;
  struct Expected {
    int entry;
    std::string words;
  };
  const Expected expected[] = {
      {2, "note start -5 lies before the notes file"},
      {3, "duplicate verb \"beta\" (also entry 2)"},
      {4, "note window at 10 is not loaded"},
      {5, "note length 3 without a note start"},
      {6, "out of order: \"epsilon\" sorts before \"gamma\" of entry 5"},
      {7, "negative note length -2"},
      {8, "note window 9 to 13 runs past the end of the notes file (10 bytes)"},
      {9, "marked deleted: \"~omega\""},
      {10, "out of order: \"aaa\" sorts before \"~omega\" of entry 9"},
      {11, "trailing partial record of 10 bytes"},
  };
  std::vector<std::string> lines;
  for (std::size_t from = 0; from < result.out.size();) {
    const std::size_t end = result.out.find('\n', from);
    lines.push_back(result.out.substr(from, end - from));
    from = end + 1;
  }
  // This must stop the test on a mismatch, because the loop below uses one index for both lists.
  ASSERT_EQ(lines.size(), std::size(expected)) << result.out;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    // The colon is part of the prefix so that entry 1 can't pass for entry 10 or 11.
    EXPECT_EQ(lines[i].rfind("entry " + std::to_string(expected[i].entry) + ": ", 0), 0u) << lines[i];
    EXPECT_NE(lines[i].find(expected[i].words), std::string::npos) << lines[i];
  }
}

TEST(CheckTest, TheExitPassOrderPassesClean) {
  TempFolder folder;
  // Letters compared as capitals, a leading blank first, bytes above 127
  // after the letters, a window ending on the last byte, an empty window
  // past the end (as the editor leaves an empty new note), and a blank last
  // entry that the exit pass leaves alone.
  tools_test::WriteFiles(folder, Image({
                                           Entry(" space", 2),
                                           Entry("apple", 2, 1, 10),
                                           Entry("Bear", 2, 1, 10),
                                           Entry("cat", 2, 3, 2),
                                           Entry("Zebra", 2, 11, 0),
                                           Entry("\x84ndern", 2),
                                           Entry("", 0),
                                       },
                                       kNotes));
  // The entries apple and Bear use the same ten bytes of notes, so a shared window is no finding
  // either.
  const auto result = RunTool({"-C", folder.path(), "check"});
  EXPECT_EQ(result.status, 0) << result.out;
  EXPECT_TRUE(result.out.empty()) << result.out;
}

TEST(CheckTest, UnreadableFilesAreErrorsNotFindings) {
  struct Case {
    const char* name;
    // Puts a single fault into an empty folder; where the other data file is present it is valid,
    // so the error can come only from the file under test.
    void (*prepare)(const TempFolder&);
  };
  const Case cases[] = {
      {"no notes file", [](const TempFolder& f) { f.Write(editor::kVerbListFile, ""); }},
      {"no verb list", [](const TempFolder& f) { f.Write(editor::kNotesFile, ""); }},
      {"directory",
       [](const TempFolder& f) {
         ::mkdir(f.File(editor::kVerbListFile).c_str(), 0755);
         f.Write(editor::kNotesFile, "");
       }},
      {"fifo",
       [](const TempFolder& f) {
         // Opening a fifo for reading normally blocks until a writer appears, and none does here,
         // so the test also shows that the commands don't wait on one.
         f.Write(editor::kVerbListFile, "");
         ::mkfifo(f.File(editor::kNotesFile).c_str(), 0644);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder folder;
    c.prepare(folder);
    // Both commands only read, and they must fail alike: status 2, nothing on standard output, and
    // a message naming a data file.
    for (const char* command : {"check", "export"}) {
      const auto result = RunTool({"-C", folder.path(), command});
      EXPECT_EQ(result.status, 2);
      EXPECT_TRUE(result.out.empty()) << result.out;
      EXPECT_NE(result.err.find(".vrb: "), std::string::npos) << result.err;
    }
  }
}

TEST(CheckTest, EmptyFilesAreClean) {
  TempFolder folder;
  tools_test::WriteFiles(folder, Image({}, ""));
  // No records and no notes leave nothing to find, so emptiness must not be taken for a damaged
  // file.
  EXPECT_EQ(RunTool({"-C", folder.path(), "check"}).status, 0);
}

}  // namespace
