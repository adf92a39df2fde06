// What a confirmed save leaves on disk, and in which order: the note text
// before the record that points at it, both synced before the editor reads
// its next key; the exit pass syncs the notes before the new list replaces
// the old.  A failure on the way never leaves a record pointing at note
// bytes that were never written.
#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <string>
#include <vector>

#include <fcntl.h>

#include <set>

#include "common/crash_states.h"
#include "common/editor_pass.h"
#include "editor/exit_pass.h"
#include "editor_fixture.h"

namespace editor_test {
namespace {

using console::FileCall;
using console::FileOp;

const std::string kList = editor::kVerbListFile;
const std::string kNotes = editor::kNotesFile;

// A script host that notes how long the file call log was each time the
// editor came back for a key.
class LoggingHost : public console::HeadlessHost {
 public:
  void Watch(console::Pc& pc) { pc_ = &pc; }
  void PollKeys(console::KeyQueue& queue) override {
    Mark();
    HeadlessHost::PollKeys(queue);
  }
  void WaitForKeys(const console::Pc& pc, console::KeyQueue& queue) override {
    Mark();
    HeadlessHost::WaitForKeys(pc, queue);
  }
  // The log's length when the last key of the script was asked for, and
  // when the editor next came back for a key (after that key's work).
  std::size_t last_key_asked() const { return last_key_asked_; }
  std::size_t after_last_key() const { return after_last_key_; }

 private:
  void Mark() {
    if (pc_ == nullptr) return;
    const std::size_t length = pc_->host_files().call_log().size();
    if (keys_left() > 0) {
      last_key_asked_ = length;
      after_last_key_ = SIZE_MAX;
    } else if (after_last_key_ == SIZE_MAX) {
      after_last_key_ = length;
    }
  }
  console::Pc* pc_ = nullptr;
  std::size_t last_key_asked_ = 0;
  std::size_t after_last_key_ = SIZE_MAX;
};

class DurabilityTest : public EditorTest {
 protected:
  // Runs the editor over `host`'s script with the call log kept.
  void RunLogged(LoggingHost& host) {
    pc_ = std::make_unique<console::Pc>(host, dir_.path());
    pc_->host_files().KeepCallLog();
    host.Watch(*pc_);
    editor_ = std::make_unique<editor::Editor>(*pc_);
    try {
      editor_->RunEditor();
    } catch (const console::ScriptEnded&) {
    }
  }
  const std::vector<FileCall>& Log() const { return pc_->host_files().call_log(); }
  // The writes, syncs and renames of the log from `from` on (reads and the
  // rest left out), as "op name" texts.
  std::vector<std::string> Changes(std::size_t from = 0, std::size_t to = SIZE_MAX) const {
    std::vector<std::string> out;
    const auto& log = Log();
    for (std::size_t i = from; i < std::min(to, log.size()); ++i) {
      const FileCall& c = log[i];
      switch (c.op) {
        case FileOp::kWrite: out.push_back("write " + c.name); break;
        case FileOp::kSync: out.push_back("sync " + c.name); break;
        case FileOp::kRename: out.push_back("rename " + c.name + " " + c.to); break;
        case FileOp::kSyncFolder: out.push_back("sync folder " + c.name); break;
        case FileOp::kLink: out.push_back("link " + c.name + " " + c.to); break;
        default: break;
      }
    }
    return out;
  }
  // "" when the run ended or waited for a key, else the error stop's message.
  std::string RunWithFault(FileOp op, int nth, int error, const std::string& name) {
    pc_ = std::make_unique<console::Pc>(host_, dir_.path());
    pc_->host_files().InjectFault(op, nth, error, name);
    editor_ = std::make_unique<editor::Editor>(*pc_);
    try {
      editor_->RunEditor();
    } catch (const console::ErrorStop& stop) {
      return stop.message();
    } catch (const console::ScriptEnded&) {
    }
    return "";
  }
};

TEST_F(DurabilityTest, ASavedNoteIsWrittenAndSyncedBeforeItsRecordAndBothBeforeThePromptReturns) {
  Store({Entry("essen"), Entry("gehen")}, "isst");
  LoggingHost host;
  host.Add(F(2));
  host.Type("geht");
  host.Add(kEnter);
  host.Add(kEnter);          // leaves the entry: the prompt
  host.Add(CharKey('y'));    // the save; then the editor shows entry 2
  RunLogged(host);
  // The key after the answer is asked for once the save is done.
  const std::size_t answer_read = host.last_key_asked();
  const std::size_t next_key = host.after_last_key();
  ASSERT_NE(next_key, SIZE_MAX);
  EXPECT_EQ(Changes(answer_read, next_key),
            (std::vector<std::string>{"write " + kNotes, "sync " + kNotes, "write " + kList, "sync " + kList}));
  EXPECT_EQ(Changes(0, answer_read), std::vector<std::string>{});  // nothing written before the answer
  EXPECT_EQ(Notes(), "isstgeht");
  EXPECT_EQ(Stored()[0].NoteStart, 5);
}

TEST_F(DurabilityTest, ASaveWithoutANewNoteSyncsItsRecord) {
  Store({Entry("essen"), Entry("gehen")}, "isst");
  LoggingHost host;
  host.Add(CharKey('a'));
  host.Add(kEnter);
  host.Add(CharKey('y'));
  RunLogged(host);
  ASSERT_NE(host.after_last_key(), SIZE_MAX);
  EXPECT_EQ(Changes(host.last_key_asked(), host.after_last_key()),
            (std::vector<std::string>{"write " + kList, "sync " + kList}));
}

// F4 writes the record alone and never a byte of the notes file: text typed
// with F2 is stored by the save prompt only.  A note typed new and never
// stored leaves the record with the window it had on disk, so no window
// points past the end of the notes file; a window moved with the arrows is
// a change of the record and is kept.
TEST_F(DurabilityTest, DeletingNeverWritesTheNotesFile) {
  struct Case {
    const char* what;
    std::vector<editor::VerbRecord> entries;
    std::vector<PcKey> keys;
    std::size_t deleted;  // index of the entry F4 writes
    int32_t want_start;
    int16_t want_length;
  };
  // Entry 2's window overlaps entry 3's, as in the sample dictionary.
  const std::vector<editor::VerbRecord> overlapping = {Entry("ab", 0, 0, 0), Entry("abtrennen", 0, 1, 9),
                                                       Entry("abwandeln", 0, 3, 8)};
  const Case cases[] = {
      {"an edited note", overlapping, {kEnter, F(2), CharKey('Y'), kEnter, F(4)}, 1, 1, 9},
      {"a new note on an empty list", {}, {F(2), CharKey('b'), kEsc, F(4)}, 0, 0, 0},
      {"a new note", overlapping, {F(2), CharKey('n'), CharKey('e'), CharKey('u'), kEnter, F(4)}, 0, 0, 0},
      {"a moved window", overlapping, {kEnter, kRight, F(2), CharKey('Y'), kEnter, F(4)}, 1, 2, 9},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    host_ = console::HeadlessHost{};
    Store(c.entries, "separable verbs");
    for (const PcKey k : c.keys) host_.Add(k);
    EXPECT_FALSE(Run());
    EXPECT_EQ(Notes(), "separable verbs");
    const auto stored = Stored();
    ASSERT_GT(stored.size(), c.deleted);
    EXPECT_EQ(stored[c.deleted].Verb[0], '~');
    EXPECT_EQ(stored[c.deleted].NoteStart, c.want_start);
    EXPECT_EQ(stored[c.deleted].NoteLength, c.want_length);
    for (std::size_t i = 0; i < c.entries.size(); ++i) {
      EXPECT_TRUE(i == c.deleted || stored[i] == c.entries[i]) << i;
    }
  }
}

TEST_F(DurabilityTest, TheExitPassSyncsTheNotesBeforeTheNewListReplacesTheOld) {
  Store({Entry("gehen"), Entry("essen")}, "isst");
  LoggingHost host;
  host.Add(F(2));
  host.Type("geht");
  host.Add(kEnter);
  host.Add(kEnter);
  host.Add(CharKey('y'));
  host.Add(CharKey('q'));
  RunLogged(host);
  EXPECT_EQ(Changes(host.last_key_asked()),
            (std::vector<std::string>{"sync " + kNotes, "write " + kList + ".new", "sync " + kList + ".new",
                                      "link " + kList + " " + kList + ".bak.new", "sync " + kList + ".bak.new",
                                      "rename " + kList + ".bak.new " + kList + ".bak", "sync folder .",
                                      "rename " + kList + ".new " + kList, "sync folder ."}));
  EXPECT_EQ(Stored()[0].Verb.substr(0, 5), "essen");
  EXPECT_EQ(Stored()[1].NoteStart, 5);
}

// Each failure of the save's own calls: the error stop, and the record on
// disk still what it was before the save, so that no window points at note
// bytes that never reached the file.
TEST_F(DurabilityTest, AFailedNoteWriteLeavesTheRecordAsItWas) {
  struct Case {
    FileOp op;
    std::string name;
    int error;
    const char* message;
    bool notes_written;  // the note is there (its record then failed)
  };
  const Case cases[] = {
      {FileOp::kWrite, kNotes, ENOSPC, "Disk full", false},
      {FileOp::kWrite, kNotes, console::kShortWrite, "Disk full", false},
      {FileOp::kWrite, kNotes, EIO, "Device I/O error", false},
      {FileOp::kSync, kNotes, EIO, "Device I/O error", false},
      {FileOp::kWrite, kList, ENOSPC, "Disk full", false},
      {FileOp::kWrite, kList, console::kShortWrite, "Disk full", false},
      {FileOp::kSync, kList, EIO, "Device I/O error", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name + " " + std::to_string(static_cast<int>(c.op)) + " " + c.message);
    host_ = console::HeadlessHost{};
    Store({Entry("essen", 0, 0, 0, "to eat"), Entry("gehen")}, "isst");
    const std::string list_before = dir_.Read(editor::kVerbListFile);
    Keys({F(2)});
    Type("neu");
    Keys({kEnter, kEnter, CharKey('y')});
    EXPECT_EQ(RunWithFault(c.op, 1, c.error, c.name), c.message);
    EXPECT_EQ(pc_->host_files().FaultsFired(), 1);
    if (c.op == FileOp::kSync && c.name == kList) {
      // The record reached the file but not surely the disk: its note did.
      EXPECT_EQ(Stored()[0].NoteStart, 5);
    } else {
      EXPECT_EQ(dir_.Read(editor::kVerbListFile), list_before);
    }
    EXPECT_EQ(Notes(), c.notes_written ? "isstneu" : "isst");
    editor_.reset();
    pc_.reset();

    // The next run places its new note behind whatever the file holds now:
    // it shares no byte with any window stored before.
    host_ = console::HeadlessHost{};
    Keys({kEnter, F(2)});
    Type("zwei");
    Keys({kEnter, kEnter, CharKey('y')});
    EXPECT_FALSE(Run());
    const auto stored = Stored();
    const int64_t second_start = stored[1].NoteStart;
    EXPECT_EQ(second_start, static_cast<int64_t>(c.notes_written ? 8 : 5));
    const int64_t first_end = static_cast<int64_t>(stored[0].NoteStart) + stored[0].NoteLength;
    EXPECT_TRUE(stored[0].NoteStart == 0 || first_end <= second_start);
  }
}

// A note edited in place, with a flag changed too: when the record that
// goes with it is not stored, the old note bytes are put back, so the disk
// never holds the new note with the old flags.
TEST_F(DurabilityTest, AFailedRecordWriteAfterAnInPlaceNoteEditPutsTheOldNoteBack) {
  struct Case {
    FileOp op;
    std::string name;
    int error;
    const char* message;
  };
  const Case cases[] = {
      {FileOp::kWrite, kList, ENOSPC, "Disk full"},         {FileOp::kWrite, kList, EIO, "Device I/O error"},
      {FileOp::kWrite, kList, EDQUOT, "Disk full"},         {FileOp::kWrite, kList, console::kShortWrite, "Disk full"},
      {FileOp::kSync, kNotes, EIO, "Device I/O error"},     {FileOp::kWrite, kNotes, console::kShortWrite, "Disk full"},
      {FileOp::kWrite, kList, EROFS, "Permission denied"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name + " " + std::to_string(static_cast<int>(c.op)) + " " + c.message);
    host_ = console::HeadlessHost{};
    Store({Entry("essen", 0, 1, 4), Entry("gehen", 0, 3, 2)}, "isst und");
    const std::string list_before = dir_.Read(editor::kVerbListFile);
    Keys({CharKey('a'), F(2)});
    Type("IS");
    Keys({kEnter, kEnter, CharKey('y')});
    EXPECT_EQ(RunWithFault(c.op, 1, c.error, c.name), c.message);
    EXPECT_EQ(pc_->host_files().FaultsFired(), 1);
    EXPECT_EQ(dir_.Read(editor::kVerbListFile), list_before);
    EXPECT_EQ(Notes(), "isst und");
    EXPECT_EQ(host_.holding(), 0);
  }
}

// The save's writes and syncs all happen while what would end the program
// from outside is held.
TEST_F(DurabilityTest, TheSaveIsDoneWithTheEndingHeld) {
  class HoldWatchingHost : public LoggingHost {
   public:
    void HoldEnding() override {
      LoggingHost::HoldEnding();
      if (pc_ != nullptr) held_at_.push_back(pc_->host_files().call_log().size());
    }
    void ReleaseEnding() override {
      LoggingHost::ReleaseEnding();
      if (pc_ != nullptr) released_at_.push_back(pc_->host_files().call_log().size());
    }
    console::Pc* pc_ = nullptr;
    std::vector<std::size_t> held_at_, released_at_;
  };
  Store({Entry("essen", 0, 1, 4), Entry("gehen")}, "isst");
  HoldWatchingHost host;
  host.Add(CharKey('b'));
  host.Add(F(2));
  host.Type("IS");
  host.Add(kEnter);
  host.Add(kEnter);
  host.Add(CharKey('y'));  // an in-place save
  host.Add(F(4));          // a deletion
  pc_ = std::make_unique<console::Pc>(host, dir_.path());
  pc_->host_files().KeepCallLog();
  host.Watch(*pc_);
  host.pc_ = pc_.get();
  editor_ = std::make_unique<editor::Editor>(*pc_);
  EXPECT_THROW(editor_->RunEditor(), console::ScriptEnded);
  ASSERT_EQ(host.held_at_.size(), 2u);
  ASSERT_EQ(host.released_at_.size(), 2u);
  EXPECT_EQ(host.holding(), 0);
  // Every change to the data files lies inside one of the holds.
  std::size_t changes = 0;
  for (std::size_t i = 0; i < Log().size(); ++i) {
    const FileOp op = Log()[i].op;
    if (op != FileOp::kWrite && op != FileOp::kSync && op != FileOp::kTruncate) continue;
    ++changes;
    const bool inside = (i >= host.held_at_[0] && i < host.released_at_[0]) ||
                        (i >= host.held_at_[1] && i < host.released_at_[1]);
    EXPECT_TRUE(inside) << i;
  }
  EXPECT_EQ(changes, 6u);  // note and its sync, record and its sync; the deleted record and its sync
  EXPECT_EQ(Notes(), "ISst");
}

// Every state a power cut can leave during one of the editor's writers,
// looked at after the next start (which puts a backup left as a second name
// of the list right).  A save leaves the old pair or the new one, or what
// the README says a cut between its two writes leaves; the exit pass leaves
// the old list or the new one, with a backup that is a file of its own.
TEST(CrashStateTest, EveryStateAPowerCutLeavesComesBackAsTheOldOrTheNewPair) {
  using testing_support::FolderImage;
  // What the old list may go with besides the old notes.
  enum class Mixed {
    kNever,
    kUnreferencedNote,  // a new note's bytes at the end, which no entry points at
    kEditedNote,        // a note edited in place: the new text with the old record
  };
  struct Writer {
    const char* what;
    std::vector<editor::VerbRecord> entries;
    std::string notes;
    const char* older_backup;   // nullptr: none
    std::vector<PcKey> keys;    // none: the exit pass alone
    Mixed mixed;
  };
  const PcKey y = CharKey('y');
  const Writer writers[] = {
      {"a new note", {Entry("essen"), Entry("gehen")}, "isst", nullptr,
       {F(2), CharKey('g'), CharKey('e'), CharKey('h'), CharKey('t'), kEnter, kEnter, y}, Mixed::kUnreferencedNote},
      {"a one-character new note (and the blank behind it)", {Entry("essen"), Entry("gehen", 0, 1, 4)}, "isst", nullptr,
       {F(2), CharKey('g'), kEnter, kEnter, y}, Mixed::kUnreferencedNote},
      {"a note edited in place with a flag", {Entry("essen", 0, 1, 4), Entry("gehen", 0, 3, 2)}, "isst und", nullptr,
       {CharKey('a'), F(2), CharKey('I'), CharKey('S'), kEnter, kEnter, y}, Mixed::kEditedNote},
      {"a flag alone", {Entry("essen", 0, 1, 4), Entry("gehen")}, "isst", nullptr, {CharKey('a'), kEnter, y},
       Mixed::kNever},
      {"the exit pass over an older backup", {Entry("gehen", 0, 1, 4), Entry("~weg"), Entry("essen")}, "isst",
       "older backup", {}, Mixed::kNever},
      {"the first exit pass", {Entry("gehen", 0, 1, 4), Entry("essen")}, "isst", nullptr, {}, Mixed::kNever},
  };
  const std::string backup = editor::ExitPass::kBackupFile;
  for (const Writer& w : writers) {
    SCOPED_TRACE(w.what);
    testing_support::TempFolder dir;
    dir.Write(kList, Bytes(w.entries));
    dir.Write(kNotes, w.notes);
    if (w.older_backup != nullptr) dir.Write(backup, w.older_backup);
    const FolderImage before = testing_support::ReadFolderImage(dir.path());
    std::vector<FileCall> log;
    {
      console::HeadlessHost host;
      for (const PcKey k : w.keys) host.Add(k);
      console::Pc pc(host, dir.path());
      pc.host_files().KeepCallLog();
      if (w.keys.empty()) {
        ASSERT_EQ(testing_support::RunEditorPass(pc), "");
      } else {
        editor::Editor editor(pc);
        EXPECT_THROW(editor.RunEditor(), console::ScriptEnded);
      }
      log = pc.host_files().call_log();
    }
    const auto replay = testing_support::ReplayCrashes(before, log);
    ASSERT_EQ(replay.problem, "");
    const FolderImage after = testing_support::ReadFolderImage(dir.path());
    ASSERT_EQ(replay.final, after);  // the replay made what the run made
    const std::string old_list = *before.Find(kList), new_list = *after.Find(kList);
    const std::string old_notes = *before.Find(kNotes), new_notes = *after.Find(kNotes);
    ASSERT_NE(old_list, new_list);

    bool saw_old = false, saw_new = false, saw_mixed = false;
    for (const auto& state : replay.states) {
      testing_support::TempFolder next;
      testing_support::WriteFolderImage(state.image, next.path());
      {
        console::HeadlessHost host;
        console::Pc pc(host, next.path());
        editor::Editor editor(pc);
        EXPECT_THROW(editor.RunEditor(), console::ScriptEnded);
      }
      const FolderImage got = testing_support::ReadFolderImage(next.path());
      SCOPED_TRACE("power cut after call " + std::to_string(state.cut) + " of " + std::to_string(log.size()));
      const std::string* list = got.Find(kList);
      const std::string* notes = got.Find(kNotes);
      ASSERT_TRUE(list != nullptr && notes != nullptr);
      EXPECT_TRUE(*list == old_list || *list == new_list);
      // Bytes behind the old end that no entry points at may be any part
      // of a new note's.
      EXPECT_TRUE(*notes == old_notes || *notes == new_notes ||
                  (w.mixed == Mixed::kUnreferencedNote && *list == old_list && notes->starts_with(old_notes)));
      saw_old |= *list == old_list && *notes == old_notes;
      saw_new |= *list == new_list && *notes == new_notes;
      EXPECT_TRUE(*list != new_list || *notes == new_notes);
      if (*list == old_list && *notes != old_notes) {
        saw_mixed = true;
        EXPECT_NE(w.mixed, Mixed::kNever);
        // Every entry of the old list still shows its note, unless the note
        // edited in place is its own.
        if (w.mixed == Mixed::kUnreferencedNote) {
          for (const auto& e : w.entries) {
            const auto from = static_cast<std::size_t>(e.NoteStart > 0 ? e.NoteStart - 1 : 0);
            const auto length = static_cast<std::size_t>(e.NoteLength);
            EXPECT_EQ(notes->substr(from, length), old_notes.substr(from, length)) << e.Verb;
          }
        }
      }
      if (w.keys.empty()) {
        // The backup: the older one or the list the pass replaced, a file of
        // its own, nothing left over; the new list only with its backup.
        const std::string* bak = got.Find(backup);
        if (w.older_backup == nullptr) {
          EXPECT_TRUE(bak == nullptr || *bak == old_list);
        } else {
          ASSERT_NE(bak, nullptr);
          EXPECT_TRUE(*bak == w.older_backup || *bak == old_list) << *bak;
        }
        EXPECT_TRUE(*list != new_list || (bak != nullptr && *bak == old_list));
        EXPECT_FALSE(got.SameFile(kList, backup));
        EXPECT_EQ(got.Find(backup + ".old"), nullptr);
      } else {
        std::set<std::string> names, names_before;
        for (const auto& entry : got.names) names.insert(entry.first);
        for (const auto& entry : before.names) names_before.insert(entry.first);
        EXPECT_EQ(names, names_before);
      }
    }
    EXPECT_TRUE(saw_old);
    EXPECT_TRUE(saw_new);
    // The state the README describes is one a power cut really leaves.
    EXPECT_EQ(saw_mixed, w.mixed != Mixed::kNever);
  }
}

// The replay itself, on the classic replace: without the sync before the
// rename a power cut can leave the name with an empty file.
TEST(CrashReplayTest, FindsTheStatesOfAReplaceWithAndWithoutItsSync) {
  using testing_support::FolderImage;
  auto image = [](std::map<std::string, std::string> files) {
    FolderImage out;
    for (auto& [name, bytes] : files) {
      out.names[name] = out.files.size();
      out.files.push_back(bytes);
    }
    return out.Canonical();
  };
  for (const bool synced : {true, false}) {
    SCOPED_TRACE(synced ? "synced" : "not synced");
    testing_support::TempFolder dir;
    dir.Write("old", "1");
    const FolderImage before = testing_support::ReadFolderImage(dir.path());
    console::HostFiles files(dir.path());
    files.KeepCallLog();
    const int fd = files.Open("new", O_WRONLY | O_CREAT | O_EXCL, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(files.WriteAt(fd, "22", 2, 0), 2);
    if (synced) {
      ASSERT_EQ(files.Sync(fd), 0);
    }
    ASSERT_EQ(files.Close(fd), 0);
    ASSERT_EQ(files.Rename("new", "old"), 0);
    ASSERT_EQ(files.SyncFolder(), 0);
    const auto replay = testing_support::ReplayCrashes(before, files.call_log());
    ASSERT_EQ(replay.problem, "");
    EXPECT_EQ(replay.final, testing_support::ReadFolderImage(dir.path()));
    std::set<FolderImage> got;
    for (const auto& state : replay.states) got.insert(state.image);
    std::set<FolderImage> want = {image({{"old", "1"}}), image({{"old", "1"}, {"new", ""}}),
                                  image({{"old", "1"}, {"new", "22"}}), image({{"old", "22"}})};
    if (!synced) want.insert(image({{"old", ""}}));
    EXPECT_EQ(got, want);
  }
}

}  // namespace
}  // namespace editor_test
