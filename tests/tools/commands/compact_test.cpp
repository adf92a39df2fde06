// compact: the editor's exit pass at any size, and the notes file cut to
// what the entries show, with backups, the folder's lock and recovery
// after an interruption.
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "common/editor_pass.h"
#include "console/error_stop.h"
#include "console/folder_lock.h"
#include "console/headless_host.h"
#include "console/host_files.h"
#include "console/pc.h"
#include "editor/data_files.h"
#include "editor/exit_pass.h"
#include "support/trim_blanks.h"
#include "tests/tools/tool_fixture.h"
#include "tools/commands/folder_compaction.h"
#include "tools/commands/list_compaction.h"
#include "tools/commands/notes_compaction.h"
#include "tools/model/compact_journal.h"
#include "tools/model/note_windows.h"

namespace {

// The fixture's folder, entries and runs of the tool.
using namespace tools_test;

// The editor's own pass over the files in `folder`; its error stop's
// message, or "".
std::string EditorPass(const TempFolder& folder) {
  // The pass works on the files in place, so a caller that still needs the list as it was must
  // keep its own copy.
  console::HeadlessHost host;
  console::Pc pc(host, folder.path());
  return testing_support::RunEditorPass(pc);
}

// Lists that make the pass's rules show: equal verbs in different case
// (the sort is not stable), verbs above "~", marks, blank entries, a blank
// or marked last entry, a partial record at the end.
std::string RandomList(std::mt19937& random, std::size_t count, bool blank_last, bool with_tail) {
  // Three pieces make one verb, so "geh", "Geh" and "GEH" lead to verbs that differ only in case,
  // and the empty piece gives shorter ones. A verb counts as marked when "~" is its first
  // character: "~ab" is marked, "a~b" is not. The two bytes above 0x7F would expose a sort that
  // compares characters as signed.
  const std::string pieces[] = {"geh", "Geh", "GEH", "~", "~~", "a", "z", "\x84", "\xFF", " ", "", "en", "EN", "b"};
  std::uniform_int_distribution<std::size_t> pick(0, std::size(pieces) - 1);
  // The full 16-bit range, negative values included, so each bit of Flags has to survive when a
  // record moves.
  std::uniform_int_distribution<int> flags(-32768, 32767);
  std::string bytes;
  for (std::size_t i = 0; i < count; ++i) {
    std::string verb;
    for (int k = 0; k < 3; ++k) verb += pieces[pick(random)];
    // The pieces are drawn before the verb is thrown away, so a blank last entry takes as many
    // random numbers as any other.
    if (i + 1 == count && blank_last) verb = "";
    // The index goes into both the note start and the definition, which makes each record of a
    // list unique. Entries with equal verbs can then be told apart, and two of them in swapped
    // order show up in a byte comparison.
    auto record = Entry(verb, static_cast<int16_t>(flags(random)), static_cast<int32_t>(i), 3,
                        "definition " + std::to_string(i));
    const auto encoded = record.Encode();
    bytes.append(encoded.begin(), encoded.end());
  }
  // Seven bytes are fewer than the 96 of a record, so they never form an entry of their own.
  if (with_tail) bytes += "partial";
  return bytes;
}

TEST(CompactTest, GivesTheEditorsPassByteForByteUpTo1363Entries) {
  // A fixed seed, so a failing list comes up again on the next run. The generator is shared by all
  // cases and rounds, so adding or reordering cases changes the lists of those after them.
  std::mt19937 random(20261223);
  struct Case {
    std::size_t count;
    bool blank_last;
    bool tail;
  };
  // The counts go up to the editor's limit. 1364 is still within it because the last entry is
  // blank and drops out, which leaves 1363 to sort; the test with 5000 entries shows the editor
  // refusing a longer list.
  const Case cases[] = {{1, false, false},  {1, true, false},   {2, false, true},   {7, true, true},
                        {60, false, false}, {300, true, false}, {1000, false, true}, {1363, false, false},
                        {1363, true, true}, {1364, true, false}};
  for (const auto& c : cases) {
    for (int round = 0; round < 3; ++round) {
      SCOPED_TRACE(std::to_string(c.count) + " entries, round " + std::to_string(round));
      const std::string list = RandomList(random, c.count, c.blank_last, c.tail);
      TempFolder editor_folder;
      editor_folder.Write(editor::kVerbListFile, list);
      editor_folder.Write(editor::kNotesFile, "notes");
      // This has to stop the test: if the editor gave up, its folder would hold no result to
      // compare with.
      ASSERT_EQ(EditorPass(editor_folder), "");

      TempFolder tool_folder;
      tool_folder.Write(editor::kVerbListFile, list);
      tool_folder.Write(editor::kNotesFile, "notes");
      const auto result = RunTool({"-C", tool_folder.path(), "compact"});
      ASSERT_EQ(result.status, 0) << result.err;
      // Equal verbs must come out in the editor's order too, so the tool has to make the same
      // exchanges as the editor's unstable sort; being sorted is not enough.
      EXPECT_EQ(tool_folder.Read(editor::kVerbListFile), editor_folder.Read(editor::kVerbListFile));
      EXPECT_EQ(tool_folder.Read(editor::kNotesFile), "notes");
      // A backup is written only when the pass changes the list. A random list, above all one of a
      // single entry, may already be in its final form, and then there is no backup to read.
      if (tools::CompactVerbList(list).changed) {
        EXPECT_EQ(tool_folder.Read(editor::ExitPass::kBackupFile), list);
      }
    }
  }
}

// Mirrors how the pass compares verbs: just the verb field at the front of the record, with a to z
// folded to capitals (97 for "a" becomes 65). Bytes above 0x7F stay as they are, whether char is
// signed or not.
std::string Key(std::string_view record) {
  std::string key(record.substr(0, editor::VerbRecord::kVerbSize));
  for (char& c : key)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  return key;
}

// Cuts the bytes into whole records of 96 and drops a rest. With 199 bytes it takes those at 0 and
// 96 and stops at 192, since 192 + 96 is more than 199. A caller that cares about a rest must
// check the size itself.
std::vector<std::string> Records(const std::string& bytes) {
  std::vector<std::string> out;
  for (std::size_t at = 0; at + 96 <= bytes.size(); at += 96) out.push_back(bytes.substr(at, 96));
  return out;
}

// Beyond the editor's limit: against a plain model of the rules (sort by
// the folded verb, marked entries cut; equal verbs may come in any order).
TEST(CompactTest, SortsAndCutsA5000EntryListTheEditorRefuses) {
  std::mt19937 random(5000);
  for (const bool blank_last : {false, true}) {
    SCOPED_TRACE(blank_last ? "blank last entry" : "no blank entry");
    const std::string list = RandomList(random, 5000, blank_last, false);
    TempFolder editor_folder;
    editor_folder.Write(editor::kVerbListFile, list);
    editor_folder.Write(editor::kNotesFile, "");
    // Shows that the list really is beyond the editor, so the model below is the only thing left
    // to compare with.
    EXPECT_EQ(EditorPass(editor_folder), console::messages::kSubscriptOutOfRange);

    auto records = Records(list);
    // The pass drops a blank last entry, so it must leave the model before the marked entries are
    // cut.
    if (blank_last) records.pop_back();
    std::vector<std::string> model;
    for (const auto& r : records)
      if (r[0] != '~') model.push_back(r);
    // Without a marked entry in the list the cut would go untested and the test would still pass.
    ASSERT_LT(model.size(), records.size()) << "the list must hold marked entries";
    // Which order equal verbs get here does not matter, because the position by position check
    // below looks at keys alone.
    std::stable_sort(model.begin(), model.end(), [](const auto& a, const auto& b) { return Key(a) < Key(b); });

    TempFolder folder;
    folder.Write(editor::kVerbListFile, list);
    folder.Write(editor::kNotesFile, "");
    const auto result = RunTool({"-C", folder.path(), "compact"});
    ASSERT_EQ(result.status, 0) << result.err;
    const auto got = Records(folder.Read(editor::kVerbListFile));
    ASSERT_EQ(got.size(), model.size());
    // Records() ignores a partial record at the end, so leftover bytes behind the last entry would
    // show only in the file's size.
    EXPECT_EQ(folder.Read(editor::kVerbListFile).size(), model.size() * 96);
    for (std::size_t i = 0; i < got.size(); ++i) ASSERT_EQ(Key(got[i]), Key(model[i])) << "entry " << i + 1;
    // Equal keys do not prove that the records are the right ones: one of two entries with the
    // same verb could be lost and the other written twice. Sorting both sides by their full bytes
    // takes the order out and compares the contents, duplicates included.
    auto got_sorted = got;
    auto model_sorted = model;
    std::sort(got_sorted.begin(), got_sorted.end());
    std::sort(model_sorted.begin(), model_sorted.end());
    EXPECT_TRUE(got_sorted == model_sorted) << "the same records, only reordered";
  }
}

TEST(CompactTest, ANewListKeepsTheOldOneAsBackupAndAnOrderedListIsLeftAlone) {
  TempFolder folder;
  // Out of order and with one marked entry, so the first run has both to sort and to cut: "a" and
  // "b" remain, 192 bytes.
  WriteFiles(folder, Image({Entry("b"), Entry("a"), Entry("~c")}, ""));
  const std::string before = folder.Read(editor::kVerbListFile);
  const auto first = RunTool({"-C", folder.path(), "compact"});
  ASSERT_EQ(first.status, 0) << first.err;
  EXPECT_NE(first.out.find("3 entries sorted, 1 marked deleted cut"), std::string::npos) << first.out;
  EXPECT_EQ(folder.Read(editor::ExitPass::kBackupFile), before);
  const std::string after = folder.Read(editor::kVerbListFile);
  EXPECT_EQ(after.size(), 2u * 96);

  // The second run starts from the result of the first. If it made a backup again, the sorted list
  // would replace the original one, and the user's only copy of the old state would be gone.
  const auto second = RunTool({"-C", folder.path(), "compact"});
  ASSERT_EQ(second.status, 0) << second.err;
  EXPECT_NE(second.out.find("nothing to change"), std::string::npos) << second.out;
  EXPECT_EQ(folder.Read(editor::kVerbListFile), after);
  EXPECT_EQ(folder.Read(editor::ExitPass::kBackupFile), before) << "no pass, no new backup";
}

// --- the notes ---------------------------------------------------------

struct NotesCase {
  // Becomes part of the test's name, so it must be unique and made of letters, digits and
  // underscores.
  const char* name;
  std::vector<editor::VerbRecord> entries;
  std::string notes;
  std::string want_notes;
  std::vector<std::pair<int32_t, int16_t>> want_windows;  // in the order of the sorted list
};

// Window starts count from 1. In the first case 5,3 shows "abc" and 12,2 shows "de"; only these
// five bytes are kept, so the windows move to 1 and 4. In general a start moves down by the number
// of bytes dropped before it: in the case of windows that show nothing, the start at 7 has two
// kept bytes before it and becomes 3. The entries of each case are already sorted and unmarked,
// because the test pairs old and new entries by index.
std::vector<NotesCase> NotesCases() {
  return {
      {"unused_text_goes",
       {Entry("a", 0, 5, 3), Entry("b", 0, 12, 2)},
       "....abc....de....",
       "abcde",
       {{1, 3}, {4, 2}}},
      {"shared_windows_keep_sharing",
       {Entry("a", 0, 3, 4), Entry("b", 0, 3, 4), Entry("c", 0, 9, 2)},
       "..same..xy..",
       "samexy",
       {{1, 4}, {1, 4}, {5, 2}}},
      {"overlapping_windows_keep_overlapping",
       {Entry("a", 0, 3, 5), Entry("b", 0, 5, 6), Entry("c", 0, 4, 1)},
       "..abcdefgh....",
       "abcdefgh",
       {{1, 5}, {3, 6}, {2, 1}}},
      {"touching_windows_become_one_run",
       {Entry("a", 0, 2, 2), Entry("b", 0, 4, 2)},
       "-abcd-",
       "abcd",
       {{1, 2}, {3, 2}}},
      // A window past the end of the file shows zeros there; it still does.
      {"window_past_the_end",
       {Entry("a", 0, 2, 2), Entry("b", 0, 6, 10)},
       "-xy--tail",
       "xytail",
       {{1, 2}, {3, 10}}},
      // Windows that show nothing: dangling past the end, on the last byte,
      // before the file, empty or negative.  The file keeps no byte for
      // them; a start inside the file moves with its neighbours.
      {"windows_that_show_nothing",
       {Entry("a", 0, 40, 3), Entry("b", 0, 10, 1), Entry("c", 0, -4, 3), Entry("d", 0, 7, 0),
        Entry("e", 0, 6, -2), Entry("f", 0, 0, 5), Entry("g", 0, 2, 2)},
       "-ab------x",
       "ab",
       {{40, 3}, {10, 1}, {-4, 3}, {3, 0}, {3, -2}, {0, 5}, {1, 2}}},
      // A window on what becomes the last byte keeps the byte after it, or
      // the editor would no longer load it.
      {"one_byte_window_at_the_new_end",
       {Entry("a", 0, 2, 2), Entry("b", 0, 6, 1)},
       "-ab--z!---",
       "abz!",
       {{1, 2}, {3, 1}}},
      {"no_window_at_all", {Entry("a"), Entry("b")}, "old text", "", {{0, 0}, {0, 0}}},
  };
}

class CompactNotesTest : public ::testing::TestWithParam<NotesCase> {};

TEST_P(CompactNotesTest, KeepsOnlyShownBytesAndEveryEntryShowsTheSameText) {
  const NotesCase& c = GetParam();
  TempFolder folder;
  // Stays in memory as the state before the run, since the files are rewritten.
  const auto image = Image(c.entries, c.notes);
  WriteFiles(folder, image);
  const auto result = RunTool({"-C", folder.path(), "compact", "--notes"});
  ASSERT_EQ(result.status, 0) << result.err;
  // The result is read back from disk, so the check covers the list and the notes as a pair: moved
  // windows with uncut notes, or the reverse, would show other text.
  const auto after = tools::DataImage::FromFiles(folder.Read(editor::kVerbListFile), folder.Read(editor::kNotesFile));
  EXPECT_EQ(after.notes, c.want_notes);
  // The loop indexes the expected windows by entry, so a different count must end the test here.
  ASSERT_EQ(after.entries.size(), c.want_windows.size());
  for (std::size_t i = 0; i < after.entries.size(); ++i) {
    SCOPED_TRACE("entry " + std::to_string(i + 1));
    EXPECT_EQ(after.entries[i].NoteStart, c.want_windows[i].first);
    EXPECT_EQ(after.entries[i].NoteLength, c.want_windows[i].second);
    // The same entry before: the list was in order already.
    EXPECT_EQ(after.NoteOf(after.entries[i]), image.NoteOf(image.entries[i]));
    EXPECT_EQ(after.entries[i].Verb, image.entries[i].Verb);
  }
  EXPECT_EQ(folder.Read(tools::kNotesBackup), c.notes);
  // A journal left after a successful run would make the next one believe that it was interrupted.
  EXPECT_FALSE(folder.Exists(tools::kCompactJournal));
}

// The name of a case ends the test's name, as in
// Cases/CompactNotesTest.KeepsOnlyShownBytesAndEveryEntryShowsTheSameText/unused_text_goes, so a
// single case can be picked with a filter.
INSTANTIATE_TEST_SUITE_P(Cases, CompactNotesTest, ::testing::ValuesIn(NotesCases()),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

// --- an interrupted compact --notes ----------------------------------

class CompactRecoveryTest : public ::testing::Test {
 protected:
  // Works out, without touching the folder, both ends of a compact and the journal between them.
  // The old list is b at 5,3 and a at 1,2 over "xy..abc....". Sorted and cut, a stays at 1,2, b
  // moves to 3,3 and the notes become "xyabc".
  void SetUp() override {
    old_ = Image({Entry("b", 0, 5, 3), Entry("a", 0, 1, 2)}, "xy..abc....");
    old_list_ = old_.VerbListBytes();
    // The list is sorted before the windows are moved, because the journal must hold the final
    // list, with both changes in it.
    const auto list = tools::CompactVerbList(old_list_);
    auto image = tools::DataImage::FromFiles(list.bytes, "");
    auto notes = tools::CompactNotes(image.entries, old_.notes);
    image.entries = notes.entries;
    new_list_ = image.VerbListBytes();
    new_notes_ = notes.notes;
    // Recovery tells the steps apart by comparing files with the summaries, so old and new notes
    // must differ. A failure here keeps the test body from running.
    ASSERT_EQ(new_notes_, "xyabc");
    journal_.old_list = tools::FileSummary::Of(old_list_);
    journal_.old_notes = tools::FileSummary::Of(old_.notes);
    journal_.notes = tools::FileSummary::Of(new_notes_);
    // The new list is stored whole and not as a summary: once the notes are replaced, the old
    // list's windows no longer fit them, and the new list has to come from the journal.
    journal_.verb_list = new_list_;
  }
  // The folder as a crash at some step leaves it.
  void Leave(const std::string& list, const std::string& notes) {
    // The notes are replaced before the list, so the arguments name the step: old list and old
    // notes is before the first rename, old list and new notes between the two, new list and new
    // notes after both.
    folder_.Write(editor::kVerbListFile, list);
    folder_.Write(editor::kNotesFile, notes);
    folder_.Write(tools::kCompactJournal, journal_.Encode());
  }
  // Leaves the backups to the tests, because which ones exist depends on the step of the
  // interruption.
  void ExpectNewPair() {
    EXPECT_EQ(folder_.Read(editor::kVerbListFile), new_list_);
    EXPECT_EQ(folder_.Read(editor::kNotesFile), new_notes_);
    EXPECT_FALSE(folder_.Exists(tools::kCompactJournal));
  }

  TempFolder folder_;
  tools::DataImage old_;
  std::string old_list_, new_list_, new_notes_;
  tools::CompactJournal journal_;
};

TEST_F(CompactRecoveryTest, BeforeTheNotesWereReplacedTheWorkIsUndoneAndDoneAgain) {
  Leave(old_list_, old_.notes);
  // Half-written temporary files, as a crash during a write leaves them. Their contents must reach
  // neither the notes nor the backup.
  folder_.Write(std::string(editor::kNotesFile) + ".new", "half a new notes fi");
  folder_.Write(std::string(tools::kNotesBackup) + ".new", "half a backup");
  const auto result = RunTool({"-C", folder_.path(), "compact", "--notes"});
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_NE(result.out.find("interrupted compact was undone"), std::string::npos) << result.out;
  // The same run first undoes the old attempt and then compacts afresh, so the folder ends up in
  // the new state and not merely back in the old one.
  ExpectNewPair();
  EXPECT_FALSE(folder_.Exists(std::string(editor::kNotesFile) + ".new"));
  EXPECT_FALSE(folder_.Exists(std::string(tools::kNotesBackup) + ".new"));
  EXPECT_EQ(folder_.Read(tools::kNotesBackup), old_.notes);
}

// Killed after the backup of the notes was made (a second name of the old
// notes file) and before the rename: the next backup is made over a name
// of the very same file.
TEST_F(CompactRecoveryTest, ABackupThatIsAlreadyTheFileLeavesNoTemporaryName) {
  Leave(old_list_, old_.notes);
  // When both names belong to one file, rename() reports success and does nothing, so the source
  // name stays. A backup moved into place from ".new" would leave that name behind unless it is
  // removed separately.
  ASSERT_EQ(::link(folder_.File(editor::kNotesFile).c_str(), folder_.File(tools::kNotesBackup).c_str()), 0);
  const auto result = RunTool({"-C", folder_.path(), "compact", "--notes"});
  ASSERT_EQ(result.status, 0) << result.err;
  ExpectNewPair();
  EXPECT_EQ(folder_.Read(tools::kNotesBackup), old_.notes);
  EXPECT_FALSE(folder_.Exists(std::string(tools::kNotesBackup) + ".new"));
  EXPECT_FALSE(folder_.Exists(std::string(editor::ExitPass::kBackupFile) + ".new"));
}

TEST_F(CompactRecoveryTest, AfterTheNotesWereReplacedTheVerbListFollowsEvenWithoutNotes) {
  for (const char* option : {"--notes", ""}) {
    SCOPED_TRACE(option);
    // Rewrites all three files, so the second round starts from the same interrupted state
    // although it shares the folder with the first.
    Leave(old_list_, new_notes_);
    std::vector<std::string> args = {"-C", folder_.path(), "compact"};
    // An empty string would reach the tool as an argument of its own, so the round without an
    // option must leave it out.
    if (*option) args.push_back(option);
    const auto result = RunTool(args);
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_NE(result.out.find("interrupted compact was finished"), std::string::npos) << result.out;
    ExpectNewPair();
    EXPECT_EQ(folder_.Read(editor::ExitPass::kBackupFile), old_list_);
  }
}

TEST_F(CompactRecoveryTest, BeforeTheJournalWasInPlaceNothingHappenedYet) {
  folder_.Write(editor::kVerbListFile, old_list_);
  folder_.Write(editor::kNotesFile, old_.notes);
  // The journal takes effect only under its final name. A piece of 50 bytes under ".new" means
  // that neither file had been touched, so the run must drop it and mention no interruption.
  folder_.Write(std::string(tools::kCompactJournal) + ".new", journal_.Encode().substr(0, 50));
  const auto result = RunTool({"-C", folder_.path(), "compact"});
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.out.find("interrupted"), std::string::npos) << result.out;
  EXPECT_FALSE(folder_.Exists(std::string(tools::kCompactJournal) + ".new"));
  EXPECT_EQ(folder_.Read(editor::kNotesFile), old_.notes);
}

TEST_F(CompactRecoveryTest, AfterBothRenamesOnlyTheJournalGoes) {
  Leave(new_list_, new_notes_);
  // In this state the old list is already the backup. The run must not back up the list again, or
  // the new one would take its place.
  folder_.Write(editor::ExitPass::kBackupFile, old_list_);
  const auto result = RunTool({"-C", folder_.path(), "compact", "--notes"});
  ASSERT_EQ(result.status, 0) << result.err;
  ExpectNewPair();
  EXPECT_EQ(folder_.Read(editor::ExitPass::kBackupFile), old_list_) << "the backup of the old list stays";
}

TEST_F(CompactRecoveryTest, FilesChangedSinceOrABrokenJournalAreLeftForTheUser) {
  enum Kind { kNotesChanged, kListChanged, kBroken };
  for (const Kind kind : {kNotesChanged, kListChanged, kBroken}) {
    SCOPED_TRACE(kind);
    // Each kind breaks one match with the journal: a list longer by one whole record, notes with
    // text added after the cut, or files that are still the old ones beside a journal cut to 30
    // bytes.
    Leave(kind == kListChanged ? old_list_ + std::string(96, 'e') : old_list_,
          kind == kBroken ? old_.notes : kind == kNotesChanged ? new_notes_ + "typed later" : new_notes_);
    if (kind == kBroken) folder_.Write(tools::kCompactJournal, journal_.Encode().substr(0, 30));
    // Taken after the folder is fully set up, so the comparisons below cover the damaged journal
    // too.
    const std::string list = folder_.Read(editor::kVerbListFile);
    const std::string journal = folder_.Read(tools::kCompactJournal);
    const std::string notes = folder_.Read(editor::kNotesFile);
    const auto result = RunTool({"-C", folder_.path(), "compact", "--notes"});
    EXPECT_EQ(result.status, 2);
    EXPECT_NE(result.err.find("nothing changed"), std::string::npos) << result.err;
    EXPECT_EQ(folder_.Read(editor::kVerbListFile), list);
    EXPECT_EQ(folder_.Read(editor::kNotesFile), notes);
    // The journal must stay as well. Without it the next run would take a list and notes that do
    // not belong together for an ordinary pair.
    EXPECT_EQ(folder_.Read(tools::kCompactJournal), journal);
  }
}

TEST_F(CompactRecoveryTest, CheckReportsAnInterruptedCompact) {
  Leave(old_list_, new_notes_);
  const auto result = RunTool({"-C", folder_.path(), "check"});
  // Status 1 stands for a finding; 2 would mean that the command itself could not do its work.
  EXPECT_EQ(result.status, 1);
  EXPECT_NE(result.out.find(tools::kCompactJournal), std::string::npos) << result.out;
}

// --- the folder's lock ---------------------------------------------------

TEST(CompactTest, WritingCommandsRefuseWhileAnotherHoldsTheLockAndReadingOnesWork) {
  TempFolder folder;
  // Leaves work for each of the writing commands: the list is unsorted and has a marked entry, and
  // only "no" of the notes is shown. A command that ignored the lock would therefore change a
  // file.
  WriteFiles(folder, Image({Entry("b", 0, 1, 2), Entry("a"), Entry("~x")}, "notes"));
  folder.Write("in.tsv", "\tgehen\tAB\t\t\t\tPerfekt mit sein.\tto go\n");
  const std::string list = folder.Read(editor::kVerbListFile);
  console::HostFiles holder(folder.path());
  ASSERT_EQ(console::LockFolder(holder), console::FolderLockResult::kHeld);
  // The holder's process number is not always to be had, so the message is checked for it only
  // when there is one. It is this test's own process that holds the lock.
  const pid_t shown = console::FolderLockHolder(holder);

  for (const auto& args : std::vector<std::vector<std::string>>{
           {"import", "--force", folder.File("in.tsv")}, {"compact"}, {"compact", "--notes"}}) {
    SCOPED_TRACE(args[0]);
    std::vector<std::string> full = {"-C", folder.path()};
    full.insert(full.end(), args.begin(), args.end());
    const auto result = RunTool(full);
    EXPECT_EQ(result.status, 2);
    EXPECT_NE(result.err.find("in use by another program"), std::string::npos) << result.err;
    if (shown > 0) {
      EXPECT_NE(result.err.find("(process " + std::to_string(::getpid()) + ")"), std::string::npos);
    }
    EXPECT_EQ(folder.Read(editor::kVerbListFile), list);
    EXPECT_EQ(folder.Read(editor::kNotesFile), "notes");
    // The refusal has to come before the first write, and a backup would be one.
    EXPECT_FALSE(folder.Exists(editor::ExitPass::kBackupFile));
  }
  for (const auto& command : {"export", "check", "find", "stats"}) {
    const auto result = RunTool({"-C", folder.path(), command});
    // Only 2 would mean a refusal. Other statuses are allowed, since check may well report the
    // marked entry.
    EXPECT_NE(result.status, 2) << command << ": " << result.err;
  }
}

}  // namespace

namespace {

TEST(CompactTest, RefusesAListLongerThanTheEditorTakes) {
  testing_support::TempFolder folder;
  std::string list;
  // Each entry is marked, so after the cut none would be left. The refusal shows that the limit
  // applies to the entries in the file, before anything is cut: 32768 is one more than a signed
  // 16-bit number holds.
  const auto marked = tools_test::Entry("~gone").Encode();
  for (int i = 0; i < 32768; ++i) list.append(marked.begin(), marked.end());
  folder.Write(editor::kVerbListFile, list);
  folder.Write(editor::kNotesFile, "");
  const auto result = tools_test::RunTool({"-C", folder.path(), "compact"});
  EXPECT_EQ(result.status, 2);
  EXPECT_NE(result.err.find("32768 entries, more than the 32767 the editor takes; nothing changed"), std::string::npos)
      << result.err;
  EXPECT_EQ(folder.Read(editor::kVerbListFile), list);
}

TEST(CompactTest, AFolderThatIsNotThereIsNamed) {
  testing_support::TempFolder folder;
  // Serves twice: as a path that is not a folder, and as the input that import needs to get as far
  // as opening the folder.
  folder.Write("file", "\tgehen\t\t\t\t\t\t\n");
  for (const auto& [dir, reason] : std::vector<std::pair<std::string, std::string>>{
           {folder.File("missing"), "No such file or directory"}, {folder.File("file"), "Not a directory"}}) {
    for (const char* command : {"compact", "import"}) {
      // import makes a missing folder (import_test.cpp).
      if (std::string(command) == "import" && dir == folder.File("missing")) continue;
      std::vector<std::string> args = {"-C", dir, command};
      if (std::string(command) == "import") args.push_back(folder.File("file"));
      const auto result = tools_test::RunTool(args);
      EXPECT_EQ(result.status, 2);
      // The whole error output is compared, so a second message after the first would fail too.
      EXPECT_EQ(result.err, "verbtool: " + dir + ": " + reason + "\n") << command;
    }
  }
}

}  // namespace

namespace {

// Random windows of every kind over random notes: after the cut every
// entry shows what it showed, and the file holds only shown bytes (and at
// most the one byte that keeps a window at its end loadable).
TEST(CompactNotesTest, RandomWindowsShowTheSameTextInOnlyTheShownBytes) {
  std::mt19937 random(1363);
  for (int round = 0; round < 300; ++round) {
    SCOPED_TRACE(round);
    std::uniform_int_distribution<int> size_of(0, 300);
    std::string notes(static_cast<std::size_t>(size_of(random)), '\0');
    // All byte values occur, zeros among them, so text from the file can look like the zeros shown
    // past its end.
    for (char& c : notes) c = static_cast<char>(random() % 256);
    const auto size = static_cast<int32_t>(notes.size());
    // Reaches from before the file to a few bytes past its end; the range stays valid for empty
    // notes, where it is -3 to 5.
    std::uniform_int_distribution<int32_t> start_of(-3, size + 5);
    std::uniform_int_distribution<int> length_of(-3, 60);
    std::vector<editor::VerbRecord> entries;
    const int count = 1 + static_cast<int>(random() % 12);
    // CompactNotes gets the entries directly and keeps their order, so equal verbs do no harm and
    // the index pairs old with new.
    for (int i = 0; i < count; ++i)
      entries.push_back(tools_test::Entry("v", 0, start_of(random), static_cast<int16_t>(length_of(random))));
    const auto result = tools::CompactNotes(entries, notes);
    const auto shown = tools::ShownBytes(entries, notes.size());
    uint64_t shown_total = 0;
    // The ranges are half open and must not overlap, or a byte shared by two windows would be
    // counted twice and the lower bound would be too high.
    for (const auto& range : shown) shown_total += range.end - range.begin;
    EXPECT_GE(result.notes.size(), shown_total);
    // The one extra byte is the case of "-ab--z!---" above: three bytes are shown, but "abz!" has
    // four.
    EXPECT_LE(result.notes.size(), shown_total + 1);
    for (std::size_t i = 0; i < entries.size(); ++i) {
      EXPECT_EQ(tools::DataImage::LoadNoteWindow(result.notes, result.entries[i]),
                tools::DataImage::LoadNoteWindow(notes, entries[i]))
          << "entry " << i + 1 << " at " << entries[i].NoteStart << "," << entries[i].NoteLength;
      EXPECT_EQ(result.entries[i].NoteLength, entries[i].NoteLength);
    }
  }
}

}  // namespace
