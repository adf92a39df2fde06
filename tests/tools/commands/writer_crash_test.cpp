// Every state that a power cut during one of verbtool's writers can leave
// (tests/common/crash_states.h: each unsynced write kept or lost, the
// folder's changes since its last sync as a prefix): after the next
// writer's recovery the folder holds the old pair or the new one, the old
// files kept as backups once the new pair stands, nothing of verbtool's own
// left behind.  A cut after the writer reported success leaves the new pair.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/crash_states.h"
#include "tests/tools/writer_fixture.h"

namespace {

using testing_support::FolderImage;
using testing_support::TempFolder;
using tools_test::Pair;
using tools_test::PairIn;
using tools_test::WriterCase;

class WriterCrashTest : public ::testing::TestWithParam<WriterCase> {};

TEST_P(WriterCrashTest, EveryStateAPowerCutLeavesRecoversToTheOldOrTheNewPair) {
  const WriterCase& c = GetParam();
  TempFolder folder;
  c.prepare(folder);
  const FolderImage before = testing_support::ReadFolderImage(folder.path());
  std::vector<console::FileCall> log;
  {
    console::HostFiles files(folder.path());
    files.KeepCallLog();
    ASSERT_NO_THROW(c.run(files, folder.path()));
    log = files.call_log();
  }
  const Pair new_pair = PairIn(folder.path());
  const auto replay = testing_support::ReplayCrashes(before, log);
  ASSERT_EQ(replay.problem, "");
  ASSERT_EQ(replay.final, testing_support::ReadFolderImage(folder.path()));  // the replay made what the run made
  ASSERT_FALSE(replay.at_end.empty());

  std::vector<bool> at_end(replay.states.size(), false);
  for (const std::size_t i : replay.at_end) at_end[i] = true;
  for (std::size_t i = 0; i < replay.states.size(); ++i) {
    SCOPED_TRACE("state " + std::to_string(i) + ", first after call " + std::to_string(replay.states[i].cut) + " of " +
                 std::to_string(log.size()));
    TempFolder next;
    testing_support::WriteFolderImage(replay.states[i].image, next.path());
    EXPECT_EQ(tools_test::RecoverIn(next.path()), "");
    const Pair after = PairIn(next.path());
    if (at_end[i]) {
      EXPECT_EQ(after, new_pair) << "the writer reported success: " << tools_test::Describe(after);
    } else {
      EXPECT_TRUE(after == c.old_pair || after == new_pair) << tools_test::Describe(after);
    }
    if (after == new_pair && c.keeps_backups) {
      EXPECT_EQ(tools_test::ReadIfThere(next.File(tools::kListBackup)), c.old_pair.list);
      EXPECT_EQ(tools_test::ReadIfThere(next.File(tools::kNotesBackup)), c.old_pair.notes);
    }
    EXPECT_EQ(tools_test::LeftOver(next.path()), std::vector<std::string>{});
  }
}

// The replay models one folder without links: the writers that work in one.
std::vector<WriterCase> OneFolderCases() {
  std::vector<WriterCase> cases;
  for (const WriterCase& c : tools_test::WriterCases())
    if (c.root.empty()) cases.push_back(c);
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Writers, WriterCrashTest, ::testing::ValuesIn(OneFolderCases()),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

}  // namespace
