// Paging, leaving keys and the save prompt.
#include <filesystem>

#include "console/folder_lock.h"
#include "editor/compact_journal_name.h"
#include "editor_fixture.h"

namespace editor_test {
namespace {

class DriverTest : public EditorTest {
 protected:
  void ThreeEntries() { Store({Entry("alpha"), Entry("beta"), Entry("gamma")}); }
  std::string ShownVerb() const {
    std::string verb = Row(2).substr(0, 24);
    while (!verb.empty() && verb.back() == ' ') verb.pop_back();
    return verb;
  }
};

TEST_F(DriverTest, PagingStopsAtBothEnds) {
  struct Case {
    std::vector<PcKey> keys;
    std::string shown;
  };
  const Case cases[] = {
      {{}, "alpha"},
      {{kEnter}, "beta"},
      {{kEnter, kEnter, kEnter, kEnter}, "gamma"},  // the last entry repeats
      {{kBackspace}, "alpha"},                      // the first stays
      {{kEnter, kEnter, kBackspace}, "beta"},
  };
  for (const Case& c : cases) {
    host_ = console::HeadlessHost{};
    ThreeEntries();
    for (const PcKey k : c.keys) host_.Add(k);
    EXPECT_FALSE(Run());
    EXPECT_EQ(ShownVerb(), c.shown);
  }
}

TEST_F(DriverTest, QuitKeysEndTheRun) {
  for (const PcKey quit : {kEsc, CharKey('Q'), CharKey('q')}) {
    host_ = console::HeadlessHost{};
    ThreeEntries();
    host_.Add(quit);
    EXPECT_TRUE(Run());
  }
}

TEST_F(DriverTest, MissingDataFileEndsAtOnceWithoutTouchingTheScreen) {
  dir_.Write(editor::kVerbListFile, Bytes({Entry("a")}));
  host_.Add(CharKey('q'));
  EXPECT_TRUE(Run());
  EXPECT_EQ(host_.keys_left(), 1u);  // no key was read
  EXPECT_FALSE(dir_.Exists(editor::kNotesFile));
  EXPECT_FALSE(pc_->bios().cursor_shape().hidden());  // not even a clear
}

TEST_F(DriverTest, IgnoredKeysDoNotRepaintOrPrompt) {
  ThreeEntries();
  Keys({CharKey('O'), CharKey('z'), CharKey('5'), F(5), F(10), ExtendedKey(133), PcKey{0, 0}, CharKey(3),
        ExtendedKey(71), kEnter});
  EXPECT_FALSE(Run());
  EXPECT_EQ(ShownVerb(), "beta");
  EXPECT_EQ(Line(22), "");  // left without a save prompt
}

TEST_F(DriverTest, SavePromptWritesOnYAndDiscardsOtherwise) {
  struct Case {
    PcKey answer;
    bool saved;
  };
  for (const Case c : {Case{CharKey('y'), true}, Case{CharKey('Y'), true}, Case{CharKey('n'), false},
                       Case{kEsc, false}, Case{F(1), false}}) {
    host_ = console::HeadlessHost{};
    ThreeEntries();
    Keys({CharKey('a'), kEnter, c.answer, kBackspace});
    EXPECT_FALSE(Run());
    EXPECT_EQ(Stored()[0].Flags, c.saved ? 1 : 0);
    // Back on the entry, the screen shows what the file holds.
    EXPECT_EQ(ShownVerb(), "alpha");
    EXPECT_EQ(Line(4).substr(0, 18), c.saved ? "(A) Strong verb: +" : "(A) Strong verb: -");
  }
}

TEST_F(DriverTest, PromptTextAndPlace) {
  ThreeEntries();
  Keys({CharKey('b'), kEnter});
  EXPECT_FALSE(Run());
  EXPECT_EQ(Row(22).substr(29, 22), "Save this entry? (Y/N)");
}

TEST_F(DriverTest, QuitWithChangesAsksAndSavedRunSortsOnTheWayOut) {
  Store({Entry("zeta"), Entry("alpha")});
  Keys({CharKey('c'), CharKey('q'), CharKey('y')});
  EXPECT_TRUE(Run());
  const auto stored = Stored();
  ASSERT_EQ(stored.size(), 2u);
  EXPECT_EQ(stored[0].Verb.substr(0, 5), "alpha");
  EXPECT_EQ(stored[1].Verb.substr(0, 4), "zeta");
  EXPECT_EQ(stored[1].Flags, 4);
}

TEST_F(DriverTest, RunWithoutSavesLeavesTheFileAlone) {
  Store({Entry("zeta"), Entry("alpha")});
  const std::string before = dir_.Read(editor::kVerbListFile);
  Keys({CharKey('c'), kEnter, CharKey('n'), CharKey('q')});
  EXPECT_TRUE(Run());
  EXPECT_EQ(dir_.Read(editor::kVerbListFile), before);
  EXPECT_FALSE(dir_.Exists("verblist.vrb.bak"));
}

TEST_F(DriverTest, EmptyListCanBeBrowsedAndQuit) {
  Store({});
  Keys({kEnter, kEnter, kBackspace, CharKey('q')});
  EXPECT_TRUE(Run());
  EXPECT_EQ(dir_.Read(editor::kVerbListFile), "");
}

TEST_F(DriverTest, SavingTheBlankEntryOfAnEmptyListKeepsIt) {
  Store({});
  Keys({CharKey('a'), CharKey('q'), CharKey('y')});
  EXPECT_EQ(RunExpectingStop(), "");
  const auto stored = Stored();
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_EQ(stored[0].Flags, 1);
}

TEST_F(DriverTest, FlagKeysToggleTheirBits) {
  struct Case {
    std::string keys;
    int16_t flags;
  };
  const Case cases[] = {{"A", 1}, {"a", 1}, {"AA", 0}, {"aA", 0}, {"N", 8192}, {"n", 8192}, {"ABCDEFGHIJKLMN", 16383}};
  for (const Case& c : cases) {
    host_ = console::HeadlessHost{};
    Store({Entry("x", static_cast<int16_t>(0xC000))});
    Type(c.keys);
    Keys({kEnter, CharKey('y')});
    EXPECT_FALSE(Run());
    // Bits 14 and 15 stay as they were.
    EXPECT_EQ(Stored()[0].Flags, static_cast<int16_t>(0xC000 | c.flags)) << c.keys;
  }
}

TEST_F(DriverTest, DeleteMarksAndWritesAtOnceWithPendingChanges) {
  Store({Entry("abcdefghijklmnopqrstuvwx", 0, 0, 0, "old"), Entry("next")});
  Keys({CharKey('b'), F(4)});
  EXPECT_FALSE(Run());
  const auto stored = Stored();
  EXPECT_EQ(stored[0].Verb, "~abcdefghijklmnopqrstuvw");
  EXPECT_EQ(stored[0].Flags, 2);
  EXPECT_EQ(ShownVerb(), "next");
  EXPECT_EQ(Line(22), "");  // no prompt
}

TEST_F(DriverTest, DeletingTwiceAddsTwoMarksAndTheExitPassRemovesIt) {
  Store({Entry("b"), Entry("a")});
  Keys({F(4), kBackspace, kBackspace, F(4), CharKey('q')});
  EXPECT_TRUE(Run());
  const auto stored = Stored();
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_EQ(stored[0].Verb.substr(0, 1), "a");
}

}  // namespace
}  // namespace editor_test

namespace editor_test {
namespace {

TEST_F(DriverTest, SecondEditorOnTheSameFolderIsRefused) {
  Store({Entry("a")}, "notes");
  console::HeadlessHost other_host;
  console::Pc first(other_host, dir_.path());
  editor::DataFiles files(first.files());
  files.OpenVerbList();
  files.OpenNotes();
  Keys({CharKey('a'), F(4), CharKey('q')});
  const std::string before = dir_.Read(editor::kVerbListFile);
  EXPECT_EQ(RunExpectingStop(), "Permission denied");
  EXPECT_EQ(dir_.Read(editor::kVerbListFile), before);
  EXPECT_EQ(host_.keys_left(), 3u);
}

// The lock is the folder's: new files renamed over both data files (as an
// import does) leave it with the editor that holds it, and a second editor
// is still refused without changing a byte.
TEST_F(DriverTest, SecondEditorIsRefusedAfterTheDataFilesWereRenamedOver) {
  Store({Entry("a")}, "notes");
  console::HeadlessHost other_host;
  other_host.Add(CharKey('a'));  // the first editor waits with a change
  console::Pc first(other_host, dir_.path());
  editor::Editor first_editor(first);
  EXPECT_THROW(first_editor.RunEditor(), console::ScriptEnded);
  for (const std::string name : {editor::kVerbListFile, editor::kNotesFile}) {
    dir_.Write(name + ".new", name == editor::kVerbListFile ? Bytes({Entry("b"), Entry("c")}) : "other notes");
    std::filesystem::rename(dir_.File(name + ".new"), dir_.File(name));
  }
  const std::string verbs = dir_.Read(editor::kVerbListFile);
  const std::string notes = dir_.Read(editor::kNotesFile);
  Keys({CharKey('a'), F(4), CharKey('q')});
  EXPECT_EQ(RunExpectingStop(), "Permission denied");
  EXPECT_EQ(dir_.Read(editor::kVerbListFile), verbs);
  EXPECT_EQ(dir_.Read(editor::kNotesFile), notes);
  EXPECT_EQ(host_.keys_left(), 3u);
}

}  // namespace
}  // namespace editor_test

namespace editor_test {
namespace {

// An editor open on a folder of links holds the folder the files are in: a
// writer that works there (an import into it) is kept out.
TEST_F(DriverTest, AFolderOfLinksLocksTheFolderThatHoldsTheFiles) {
  testing_support::TempFolder real;
  real.Write(editor::kVerbListFile, Bytes({Entry("a")}));
  real.Write(editor::kNotesFile, "notes");
  for (const std::string name : {editor::kVerbListFile, editor::kNotesFile})
    std::filesystem::create_symlink(real.File(name), dir_.File(name));
  Keys({CharKey('a')});  // the editor waits with a change
  EXPECT_FALSE(Run());
  console::HostFiles writer(real.path());
  EXPECT_EQ(console::LockFolder(writer), console::FolderLockResult::kBusy);
}

// A compact cut short leaves its journal beside the list: the pair may be
// half replaced, so the editor does not open the folder and changes
// nothing; wherever the journal is (in the folder, or beside the real list
// a link leads to, or a link itself).
TEST_F(DriverTest, AFolderWithAnInterruptedCompactIsNotOpened) {
  enum class Where { kFolder, kBesideTheRealList, kDanglingLink };
  for (const Where where : {Where::kFolder, Where::kBesideTheRealList, Where::kDanglingLink}) {
    SCOPED_TRACE(static_cast<int>(where));
    testing_support::TempFolder dir, real;
    const testing_support::TempFolder& holder = where == Where::kBesideTheRealList ? real : dir;
    holder.Write(editor::kVerbListFile, Bytes({Entry("a")}));
    dir.Write(editor::kNotesFile, "notes");
    if (where == Where::kBesideTheRealList)
      std::filesystem::create_symlink(real.File(editor::kVerbListFile), dir.File(editor::kVerbListFile));
    if (where == Where::kDanglingLink)
      std::filesystem::create_symlink(real.File("gone"), dir.File(editor::kCompactJournal));
    else
      holder.Write(editor::kCompactJournal, "journal");
    console::HeadlessHost host{CharKey('a'), F(4), CharKey('q')};
    console::Pc pc(host, dir.path());
    editor::Editor editor(pc);
    try {
      editor.RunEditor();
      ADD_FAILURE() << "the editor opened the folder";
    } catch (const console::ErrorStop& stop) {
      EXPECT_EQ(stop.message(), "Permission denied");
      EXPECT_EQ(stop.where().segment, editor::DataFiles::kUnfinishedCompactStop.segment);
      EXPECT_EQ(stop.where().offset, editor::DataFiles::kUnfinishedCompactStop.offset);
    }
    EXPECT_EQ(host.keys_left(), 3u);
    EXPECT_EQ(holder.Read(editor::kVerbListFile), Bytes({Entry("a")}));
  }
}

}  // namespace
}  // namespace editor_test
