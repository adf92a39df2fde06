// The bundled sample dictionary imports cleanly and shows what the editor
// can hold.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>

#include "tests/tools/tool_fixture.h"

namespace {

using testing_support::TempFolder;
using tools_test::RunTool;

const std::string kSample = std::string(VERBED_SOURCE_DIR) + "/examples/sample.tsv";

// The import has to succeed first, since check would otherwise judge a folder without the sample.
// Clean means status 0 and nothing on standard output.
TEST(SampleTest, ImportsAndChecksClean) {
  TempFolder folder;
  const auto imported = RunTool({"-C", folder.path(), "import", kSample});
  ASSERT_EQ(imported.status, 0) << imported.err;
  const auto checked = RunTool({"-C", folder.path(), "check"});
  EXPECT_EQ(checked.status, 0) << checked.out << checked.err;
  EXPECT_TRUE(checked.out.empty()) << checked.out;
}

TEST(SampleTest, HoldsSharedAndOverlappingNotesAndUmlauts) {
  TempFolder folder;
  ASSERT_EQ(RunTool({"-C", folder.path(), "import", kSample}).status, 0);
  const auto image =
      tools::DataImage::FromFiles(folder.Read(editor::kVerbListFile), folder.Read(editor::kNotesFile));
  ASSERT_GE(image.entries.size(), 30u);
  ASSERT_LE(image.entries.size(), 40u);

  // Entries per note start; a count of 3 or more shows a start shared by that many.
  std::map<int32_t, int> starts;
  bool overlapping = false;
  bool long_note = false;
  std::string verbs;
  for (const auto& r : image.entries) {
    verbs += r.Verb;
    EXPECT_EQ(r.Flags & 2, 2) << r.Verb << " is an infinitive";
    // Start 0 means no note, so there is no window to measure.
    if (r.NoteStart == 0) continue;
    EXPECT_EQ(image.NoteOf(r).size(), static_cast<std::size_t>(r.NoteLength)) << r.Verb;
    ++starts[r.NoteStart];
    long_note |= r.NoteLength > 80;
    for (const auto& other : image.entries) {
      // Identical windows are sharing, not overlap; this also rules out an entry compared with
      // itself.
      const bool different = other.NoteStart != r.NoteStart || other.NoteLength != r.NoteLength;
      // Windows that merely touch do not count: start 10, length 5 covers 10-14, so a neighbour at
      // 15 fails 15 < 15 while one at 14 passes.
      overlapping |= different && other.NoteStart > 0 && other.NoteStart < r.NoteStart + r.NoteLength &&
                     r.NoteStart < other.NoteStart + other.NoteLength;
    }
  }
  EXPECT_TRUE(std::any_of(starts.begin(), starts.end(), [](const auto& s) { return s.second >= 3; }));
  EXPECT_TRUE(overlapping);
  EXPECT_TRUE(long_note);
  // The cast through unsigned char makes a failure print 132 for \x84, not a negative number where
  // char is signed.
  for (const char umlaut : {'\x84', '\x94', '\x81', '\xE1'})  // ä ö ü ß in code page 437
    EXPECT_NE(verbs.find(umlaut), std::string::npos) << static_cast<int>(static_cast<unsigned char>(umlaut));
}

}  // namespace
