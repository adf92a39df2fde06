// Every writer of the data files with one call failing at a time: the n-th
// call of each kind with EIO, ENOSPC, EDQUOT, EROFS or a short write.  The
// failure is reported with its error; after the next writer's recovery the
// folder holds the old pair or the new one, the old files kept as backups
// once the new pair stands, and nothing of verbtool's own is left behind.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "console/error_stop.h"
#include "tests/tools/writer_fixture.h"

namespace {

using console::FileOp;
using tools_test::Pair;
using tools_test::PairIn;
using tools_test::WriterCase;
using testing_support::TempFolder;

bool EndsWith(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// Whether `message` names `error` (as the system or the editor's error stop
// words it).
bool NamesError(const std::string& message, int error) {
  const int real = error == console::kShortWrite ? ENOSPC : error;
  for (const std::string& text : {std::string(std::strerror(real)), std::string(console::MessageForError(real, true)),
                                 std::string(console::MessageForError(real, false))})
    if (message.find(text) != std::string::npos) return true;
  return false;
}

// Calls whose failure always stops the writer: what it writes, syncs and
// renames, and the removal of the journal.
bool MustReport(FileOp op, const std::string& name) {
  if (op == FileOp::kWrite || op == FileOp::kSync || op == FileOp::kSyncFolder || op == FileOp::kRename) return true;
  return op == FileOp::kUnlink && EndsWith(name, tools::kCompactJournal);
}

class WriterFaultTest : public ::testing::TestWithParam<WriterCase> {};

TEST_P(WriterFaultTest, EveryFailingCallIsReportedAndRecoversToTheOldOrTheNewPair) {
  const WriterCase& c = GetParam();
  // A run without faults gives the new pair and the calls to fail.
  TempFolder clean;
  c.prepare(clean);
  std::map<FileOp, std::vector<std::string>> calls;
  {
    console::HostFiles files(c.Root(clean));
    files.KeepCallLog();
    ASSERT_NO_THROW(c.run(files, c.Root(clean)));
    for (const console::FileCall& call : files.call_log()) calls[call.op].push_back(call.name);
  }
  const Pair new_pair = PairIn(c.Root(clean));
  ASSERT_TRUE(new_pair.list && new_pair.notes);
  EXPECT_EQ(tools_test::LeftOver(c.Root(clean)), std::vector<std::string>{});

  const int errors[] = {EIO, ENOSPC, EDQUOT, EROFS, console::kShortWrite};
  for (const auto& [op, names] : calls) {
    for (std::size_t n = 1; n <= names.size(); ++n) {
      for (const int error : errors) {
        if (error == console::kShortWrite && op != FileOp::kWrite) continue;
        SCOPED_TRACE("call " + std::to_string(n) + " of kind " + std::to_string(static_cast<int>(op)) + " (" +
                     names[n - 1] + "), error " + std::to_string(error));
        TempFolder folder;
        c.prepare(folder);
        const std::string root = c.Root(folder);
        std::string message;
        {
          console::HostFiles files(root);
          files.InjectFault(op, static_cast<int>(n), error);
          try {
            c.run(files, root);
          } catch (const tools::ToolError& stop) {
            message = stop.what();
          }
          ASSERT_EQ(files.FaultsFired(), 1);
        }
        if (MustReport(op, names[n - 1])) {
          EXPECT_FALSE(message.empty()) << "the failure went unreported";
        }
        if (message.empty()) {
          EXPECT_EQ(PairIn(root), new_pair) << "reported success";
        } else {
          EXPECT_TRUE(NamesError(message, error)) << message;
        }

        const std::string recovery = tools_test::RecoverIn(root);
        EXPECT_EQ(recovery, "");
        const Pair after = PairIn(root);
        EXPECT_TRUE(after == c.old_pair || after == new_pair) << tools_test::Describe(after) << "; " << message;
        if (after == new_pair && c.keeps_backups) {
          EXPECT_EQ(tools_test::ReadIfThere(root + "/" + tools::kListBackup), c.old_pair.list);
          EXPECT_EQ(tools_test::ReadIfThere(root + "/" + tools::kNotesBackup), c.old_pair.notes);
        }
        EXPECT_EQ(tools_test::LeftOver(root), std::vector<std::string>{});
        if (!c.real.empty()) {
          EXPECT_EQ(tools_test::LeftOver(folder.File(c.real)), std::vector<std::string>{});
        }
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Writers, WriterFaultTest, ::testing::ValuesIn(tools_test::WriterCases()),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

}  // namespace
