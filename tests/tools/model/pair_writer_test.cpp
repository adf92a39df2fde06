// The pair of data files written as one: the journal that decides it, a
// failure after the notes' rename, data files that are links, the lock of
// the folders that hold them, and names of verbtool's own that are links.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "console/error_stop.h"
#include "console/folder_lock.h"
#include "console/headless_host.h"
#include "console/pc.h"
#include "editor/data_files.h"
#include "tests/tools/writer_fixture.h"
#include "tools/model/compact_journal.h"

namespace {

using console::FileOp;
using testing_support::TempFolder;
using tools_test::Pair;
using tools_test::PairIn;
using tools_test::RunTool;

const std::string kList = editor::kVerbListFile;
const std::string kNotes = editor::kNotesFile;

TEST(CompactJournalTest, EncodesEveryFieldAndRefusesAnythingElse) {
  tools::CompactJournal imported;
  imported.writer = tools::JournalWriter::kImport;
  imported.notes = tools::FileSummary::Of("new notes");
  imported.verb_list = std::string(96, 'v') + "\n7 8\n";
  tools::CompactJournal compacted = imported;
  compacted.writer = tools::JournalWriter::kCompact;
  compacted.old_list = tools::FileSummary::Of("old list");
  compacted.old_notes = tools::FileSummary::Of("");
  for (const auto& journal : {imported, compacted}) {
    const auto back = tools::CompactJournal::Decode(journal.Encode());
    ASSERT_TRUE(back);
    EXPECT_EQ(back->writer, journal.writer);
    EXPECT_EQ(back->old_list.has_value(), journal.old_list.has_value());
    EXPECT_EQ(back->old_notes.has_value(), journal.old_notes.has_value());
    EXPECT_TRUE(back->HoldsNewNotes("new notes"));
    EXPECT_FALSE(back->HoldsNewNotes(std::nullopt));
    EXPECT_EQ(back->verb_list, journal.verb_list);
  }
  const auto back = tools::CompactJournal::Decode(compacted.Encode());
  EXPECT_TRUE(back->HoldsOldList(std::string("old list")));
  EXPECT_FALSE(back->HoldsOldList(std::nullopt));
  EXPECT_TRUE(back->HoldsOldNotes(std::string()));
  EXPECT_TRUE(tools::CompactJournal::Decode(imported.Encode())->HoldsOldList(std::nullopt));

  const std::string whole = compacted.Encode();
  const std::vector<std::string> broken_ones = {whole.substr(0, whole.size() - 1), whole + "x", "",
                                                "verbtool journal 3\nrename - - - - 1 2 0\n",
                                                "verbtool journal 3\ncompact - - - - - - 0\n",
                                                "verbtool journal 3\ncompact 1 2 3 4 5 x 0\n",
                                                "verbtool compact journal 2\n"};
  for (const std::string& broken : broken_ones)
    EXPECT_FALSE(tools::CompactJournal::Decode(broken)) << broken;
}

// The folder sync after the notes file's rename fails: the new notes may
// be on disk beside the old list.  The journal stays, the editor keeps out
// and the next compact finishes the job; the backup keeps the old notes.
TEST(PairWriterTest, AFailedSyncAfterTheNotesRenameKeepsTheJournalAndTheNextCompactFinishes) {
  TempFolder clean;
  tools_test::WriteOld(clean);
  std::size_t nth = 0;
  {
    console::HostFiles files(clean.path());
    files.KeepCallLog();
    tools::DataFolder data(files, clean.path());
    tools::FolderCompaction(files, data).Run(true);
    std::size_t syncs = 0;
    bool renamed = false;
    for (const console::FileCall& call : files.call_log()) {
      if (call.op == FileOp::kRename && call.to == kNotes) renamed = true;
      if (call.op == FileOp::kSyncFolder && ++syncs && renamed && nth == 0) nth = syncs;
    }
  }
  ASSERT_GT(nth, 0u);
  const Pair new_pair = PairIn(clean.path());

  TempFolder folder;
  tools_test::WriteOld(folder);
  {
    console::HostFiles files(folder.path());
    files.InjectFault(FileOp::kSyncFolder, static_cast<int>(nth), EIO);
    tools::DataFolder data(files, folder.path());
    try {
      tools::FolderCompaction(files, data).Run(true);
      ADD_FAILURE() << "the failed sync went unreported";
    } catch (const tools::ToolError& error) {
      EXPECT_NE(std::string(error.what()).find("stays"), std::string::npos) << error.what();
    }
  }
  EXPECT_TRUE(folder.Exists(tools::kCompactJournal));
  EXPECT_EQ(folder.Read(kNotes), *new_pair.notes);
  {
    console::HeadlessHost host;
    console::Pc pc(host, folder.path());
    editor::DataFiles data(pc.files());
    EXPECT_THROW(data.OpenVerbList(), console::ErrorStop);
  }
  for (int run = 0; run < 2; ++run) {
    const auto result = RunTool({"-C", folder.path(), "compact", "--notes"});
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out.find("interrupted compact was finished") != std::string::npos, run == 0) << result.out;
    EXPECT_EQ(PairIn(folder.path()), new_pair);
    EXPECT_EQ(folder.Read(tools::kNotesBackup), tools_test::OldImage().notes);
  }
}

// An import cut short after the notes: the editor does not open the
// folder, and the next writer finishes the job.
TEST(PairWriterTest, TheEditorKeepsOutOfAFolderWithACutShortImport) {
  for (const bool force : {true, false}) {
    SCOPED_TRACE(force ? "import --force" : "import into a new folder");
    TempFolder folder;
    if (force) tools_test::WriteOld(folder);
    {
      console::HostFiles files(folder.path());
      files.InjectFault(FileOp::kWrite, 1, ENOSPC, kList + ".new");
      EXPECT_THROW(tools_test::Import(files, folder.path(), force), tools::ToolError);
    }
    ASSERT_TRUE(folder.Exists(tools::kCompactJournal));
    // (Into a new folder the list is missing still: the editor ends at once.)
    if (force) {
      console::HeadlessHost host;
      console::Pc pc(host, folder.path());
      editor::DataFiles data(pc.files());
      try {
        data.OpenVerbList();
        ADD_FAILURE() << "the editor opened the folder";
      } catch (const console::ErrorStop& stop) {
        EXPECT_EQ(stop.message(), console::messages::kPermissionDenied);
      }
    }
    const auto result = RunTool({"-C", folder.path(), "import", "--force", folder.File("none.tsv")});
    EXPECT_EQ(result.status, 2) << "the input is read before the folder is touched";
    EXPECT_TRUE(folder.Exists(tools::kCompactJournal));
    const auto compact = RunTool({"-C", folder.path(), "compact"});
    ASSERT_EQ(compact.status, 0) << compact.err;
    EXPECT_NE(compact.out.find("an interrupted import was finished"), std::string::npos) << compact.out;
    EXPECT_EQ(PairIn(folder.path()), (Pair{tools_test::NewImage().VerbListBytes(), tools_test::NewImage().notes}));
  }
}

// check and the next writer name the command that left the journal; one
// that no verbtool reads is named by what it is for.
TEST(PairWriterTest, AnInterruptedJobIsNamedByItsJournal) {
  struct Case {
    tools::JournalWriter writer;
    const char* check, *finished;
  };
  for (const Case& c : {Case{tools::JournalWriter::kCompact, "a compact was interrupted", "compacted"},
                        Case{tools::JournalWriter::kImport, "an import was interrupted", "imported"},
                        Case{tools::JournalWriter::kMerge, "a merge was interrupted", "merged"},
                        Case{tools::JournalWriter::kReplace, "a replace was interrupted", "edited"}}) {
    SCOPED_TRACE(c.check);
    TempFolder folder;
    tools_test::WriteOld(folder);
    // Cut short after the notes' rename: the new notes, the old list.
    tools::CompactJournal journal;
    journal.writer = c.writer;
    journal.old_list = tools::FileSummary::Of(tools_test::OldImage().VerbListBytes());
    journal.old_notes = tools::FileSummary::Of(tools_test::OldImage().notes);
    journal.notes = tools::FileSummary::Of(tools_test::NewImage().notes);
    journal.verb_list = tools_test::NewImage().VerbListBytes();
    folder.Write(tools::kCompactJournal, journal.Encode());
    folder.Write(kNotes, tools_test::NewImage().notes);
    const auto check = RunTool({"-C", folder.path(), "check"});
    EXPECT_EQ(check.status, 1);
    EXPECT_NE(check.out.find(std::string(tools::kCompactJournal) + ": " + c.check + "; run 'verbtool compact'"),
              std::string::npos)
        << check.out;
    const auto compact = RunTool({"-C", folder.path(), "compact"});
    ASSERT_EQ(compact.status, 0) << compact.err;
    EXPECT_NE(compact.out.find(std::string(" was finished: ")), std::string::npos) << compact.out;
    EXPECT_NE(compact.out.find(std::string("matches the ") + c.finished + " "), std::string::npos) << compact.out;
    EXPECT_FALSE(folder.Exists(tools::kCompactJournal));
  }
  TempFolder folder;
  tools_test::WriteOld(folder);
  folder.Write(tools::kCompactJournal, "verbtool journal 9\nrewrite\n");
  const auto check = RunTool({"-C", folder.path(), "check"});
  EXPECT_EQ(check.status, 1);
  EXPECT_NE(check.out.find("verbtool was interrupted while it replaced the data files"), std::string::npos)
      << check.out;
  EXPECT_EQ(check.out.find("compact was"), std::string::npos) << check.out;
}

// Data files that are links into another folder: the files they lead to
// are replaced, the links stay, and the folder that really holds the files
// is locked as the editor locks it, from either side.
TEST(PairWriterTest, ImportForceWritesThroughLinksAndLocksTheFoldersThatHoldTheFiles) {
  const tools_test::WriterCase links = tools_test::WriterCases()[3];
  ASSERT_EQ(links.root, "links");
  TempFolder folder;
  links.prepare(folder);
  folder.Write("in.tsv", "\tessen\t\t\t\t\tisst\tto eat\n");
  const std::string real = folder.File("real"), linked = folder.File("links");

  struct Holder {
    const char* what;
    std::string holds;     // a folder an editor is open on
    std::string verbtool;  // where verbtool is sent
    std::string named;     // the folder the refusal names
  };
  for (const Holder& h : {Holder{"an editor on the real folder", real, linked, linked + "/../real"},
                          Holder{"an editor on the links", linked, real, real}}) {
    SCOPED_TRACE(h.what);
    console::HostFiles held(h.holds);
    ASSERT_EQ(console::LockDataFolders(held, {kList, kNotes}).result, console::FolderLockResult::kHeld);
    for (const std::vector<std::string>& command :
         {std::vector<std::string>{"import", "--force", folder.File("in.tsv")}, {"compact", "--notes"}}) {
      std::vector<std::string> args = {"-C", h.verbtool};
      args.insert(args.end(), command.begin(), command.end());
      const auto result = RunTool(args);
      EXPECT_EQ(result.status, 2) << command[0];
      EXPECT_EQ(result.err.find(h.named + ": the data files are in use by another program"), 10u) << result.err;
      EXPECT_EQ(PairIn(real), links.old_pair);
    }
  }

  const auto result = RunTool({"-C", linked, "import", "--force", folder.File("in.tsv")});
  ASSERT_EQ(result.status, 0) << result.err;
  for (const std::string& name : {kList, kNotes}) {
    struct stat st {};
    ASSERT_EQ(::lstat((linked + "/" + name).c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode)) << name << " stays a link";
  }
  EXPECT_EQ(folder.Read("real/" + kNotes), "isst");
  EXPECT_EQ(PairIn(linked), PairIn(real));
  EXPECT_EQ(folder.Read(std::string("links/") + tools::kNotesBackup), tools_test::OldImage().notes);
  EXPECT_EQ(tools_test::LeftOver(real), std::vector<std::string>{});
}

// A link planted under a name of verbtool's own never sends a byte where
// it points.  A journal that is a link stops the writer; the other names
// are temporaries and backups, which are replaced or removed as names.
TEST(PairWriterTest, NamesOfItsOwnAreNeverFollowed) {
  const std::vector<std::string> names = {tools::kCompactJournal,
                                          std::string(tools::kCompactJournal) + ".new",
                                          kList + ".new",
                                          kNotes + ".new",
                                          std::string(tools::kListBackup),
                                          std::string(tools::kNotesBackup),
                                          std::string(tools::kListBackup) + ".new",
                                          std::string(tools::kNotesBackup) + ".old"};
  for (const tools_test::WriterCase& c : tools_test::WriterCases()) {
    if (!c.root.empty()) continue;
    for (const std::string& name : names) {
      SCOPED_TRACE(std::string(c.name) + ", a link named " + name);
      TempFolder folder;
      c.prepare(folder);
      struct stat st {};
      if (::lstat(folder.File(name).c_str(), &st) == 0) continue;  // the case has one of its own
      ASSERT_EQ(::mkdir(folder.File("elsewhere").c_str(), 0755), 0);
      ASSERT_EQ(::symlink(folder.File("elsewhere/target").c_str(), folder.File(name).c_str()), 0);
      std::string message;
      try {
        console::HostFiles files(folder.path());
        c.run(files, folder.path());
      } catch (const tools::ToolError& error) {
        message = error.what();
      }
      EXPECT_FALSE(folder.Exists("elsewhere/target"));
      if (name == tools::kCompactJournal) {
        EXPECT_NE(message.find("a symbolic link"), std::string::npos) << message;
        EXPECT_EQ(PairIn(folder.path()), c.old_pair);
      } else {
        EXPECT_EQ(message, "");
        EXPECT_EQ(tools_test::LeftOver(folder.path(), {"elsewhere"}), std::vector<std::string>{});
      }
    }
  }
}

TEST(PairWriterTest, ImportRefusesMoreEntriesThanTheEditorTakes) {
  TempFolder folder;
  std::string tsv;
  for (int i = 0; i < 32768; ++i) tsv += "\tv" + std::to_string(i) + "\t\t\t\t\t\t\n";
  folder.Write("in.tsv", tsv);
  const auto result = RunTool({"-C", folder.path(), "import", folder.File("in.tsv")});
  EXPECT_EQ(result.status, 1);
  EXPECT_NE(result.err.find("32768 entries, more than the 32767 the editor takes; nothing written"), std::string::npos)
      << result.err;
  EXPECT_EQ(tools_test::NamesIn(folder.path()), std::vector<std::string>{"in.tsv"});
  folder.Write("in.tsv", tsv.substr(tsv.find('\n') + 1));
  EXPECT_EQ(RunTool({"-C", folder.path(), "import", folder.File("in.tsv")}).status, 0);
}

}  // namespace
