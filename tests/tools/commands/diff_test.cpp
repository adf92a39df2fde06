// diff: two folders, or a folder against its backup pair after an editing
// run or a compact; text and JSON, and the exit statuses of diff(1).
#include <unistd.h>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>

#include "tests/tools/tool_fixture.h"

namespace {

using testing_support::TempFolder;
using tools_test::Entry;
using tools_test::Image;
using tools_test::RunTool;

TEST(DiffTest, NamesAddedRemovedAndChangedFields) {
  TempFolder a, b;
  // The same notes text at other places: a diff goes by what is shown.
  tools_test::WriteFiles(a, Image({Entry("gehen", 5, 1, 6, "to go"), Entry("sein", 2), Entry("zu", 0, 7, 3)},
                                  "strongold\n"));
  tools_test::WriteFiles(b, Image({Entry("gehen", 5 | 8 | 0x4000, 4, 6, "to go"), Entry("haben", 4, 0, 0, "to have"),
                                   Entry("zu", 0, 1, 3, "too")},
                                  "newstrong\n"));
  const auto result = RunTool({"diff", a.path(), b.path()});
  EXPECT_EQ(result.status, 1) << result.err;
  EXPECT_EQ(result.out,
            "~ gehen: flag D (Always intransitive) set\n"
            "~ gehen: flag bit 14 set\n"
            "+ haben: flags C, definition \"to have\", note \"\"\n"
            "- sein: flags B, definition \"\", note \"\"\n"
            "~ zu: definition \"\" -> \"too\"\n"
            "~ zu: note \"old\" -> \"new\"\n");

  const auto json = nlohmann::json::parse(RunTool({"diff", "--format", "json", a.path(), b.path()}).out);
  EXPECT_FALSE(json["same"]);
  ASSERT_EQ(json["added"].size(), 1u);
  EXPECT_EQ(json["added"][0]["verb"], "haben");
  EXPECT_EQ(json["removed"][0]["letters"], "B");
  ASSERT_EQ(json["changed"].size(), 2u);
  EXPECT_EQ(json["changed"][1]["changes"][0], (nlohmann::json{{"field", "definition"}, {"from", ""}, {"to", "too"}}));
  EXPECT_EQ(json["changed"][0]["changes"][0], (nlohmann::json{{"field", "flag D"}, {"from", false}, {"to", true}}));

  const auto same = RunTool({"diff", a.path(), a.path()});
  EXPECT_EQ(same.status, 0);
  EXPECT_EQ(same.out, "");
  EXPECT_EQ(RunTool({"diff", a.path(), a.path() + "/none"}).status, 2);
  EXPECT_EQ(RunTool({"diff", a.path(), b.path(), a.path()}).status, 2);
}

TEST(DiffTest, OneFolderAgainstItsBackups) {
  TempFolder folder;
  tools_test::WriteFiles(folder, Image({Entry("gehen", 5, 5, 3), Entry("~sein", 2), Entry("haben", 4, 8, 3)},
                                       "junkabcxyz"));
  // compact --notes moves the windows and keeps both old files as .bak:
  // the old windows read the old notes, and nothing shown has changed.
  ASSERT_EQ(RunTool({"-C", folder.path(), "compact", "--notes"}).status, 0);
  ASSERT_NE(folder.Read("Verbnote.vrb"), "junkabcxyz");
  const auto same = RunTool({"-C", folder.path(), "diff"});
  EXPECT_EQ(same.status, 0) << same.out << same.err;

  // Without a notes backup (the editor's exit pass makes none), the old
  // list is read with the notes file itself.
  tools_test::WriteFiles(folder, Image({Entry("gehen", 5, 1, 3), Entry("haben", 1, 4, 3)}, "abcxyz"));
  ASSERT_EQ(::unlink(folder.File("Verbnote.vrb.bak").c_str()), 0);
  ASSERT_EQ(RunTool({"-C", folder.path(), "compact"}).status, 0);  // nothing to sort: no new backup
  folder.Write("verblist.vrb.bak", Image({Entry("gehen", 5, 1, 3), Entry("haben", 4, 4, 3)}, "").VerbListBytes());
  const auto result = RunTool({"diff", folder.path()});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.out, "~ haben: flag A (Strong verb) set\n~ haben: flag C (Also a weak verb) clear\n");
  ASSERT_EQ(::unlink(folder.File("verblist.vrb.bak").c_str()), 0);
  EXPECT_EQ(RunTool({"diff", folder.path()}).status, 2);
}

}  // namespace
