// Host file failures injected into a whole editing session, one call at a
// time: every run must end in the error stop with the failure's message, and
// each data file must be left as it was just before the failing call or as
// it was just after it, never in between.
#include <array>
#include <cerrno>
#include <iostream>
#include <string>
#include <vector>

#include "console/error_report.h"
#include "editor/compact_journal_name.h"
#include "editor_fixture.h"

namespace editor_test {
namespace {

using console::FileOp;

constexpr std::size_t kOps = static_cast<std::size_t>(FileOp::kCount);
using CallCounts = std::array<int, kOps>;

// Both data files at one moment, and how many calls of each kind the run
// had made by then.
struct Snapshot {
  CallCounts calls{};
  std::string verbs;
  std::string notes;
};

// A script host that snapshots the data files each time the editor comes to
// it (to read a key or ring the bell) after making further file calls.  Any
// data file change between two snapshots therefore happened at one of the
// calls counted between them.
class RecordingHost : public console::HeadlessHost {
 public:
  void Watch(console::Pc& pc, const testing_support::TempFolder& dir) {
    pc_ = &pc;
    dir_ = &dir;
    Record();
  }
  // The state at the end of the run.
  void Finish() { Record(); }
  const std::vector<Snapshot>& trace() const { return trace_; }

  void PollKeys(console::KeyQueue& queue) override {
    Record();
    HeadlessHost::PollKeys(queue);
  }
  void WaitForKeys(const console::Pc& pc, console::KeyQueue& queue) override {
    Record();
    HeadlessHost::WaitForKeys(pc, queue);
  }
  void Bell() override {
    Record();
    HeadlessHost::Bell();
  }

 private:
  void Record() {
    if (pc_ == nullptr) return;
    CallCounts calls{};
    for (std::size_t op = 0; op < kOps; ++op) calls[op] = pc_->host_files().Calls(static_cast<FileOp>(op));
    if (!trace_.empty() && trace_.back().calls == calls) return;
    trace_.push_back({calls, dir_->Read(editor::kVerbListFile), dir_->Read(editor::kNotesFile)});
  }

  console::Pc* pc_ = nullptr;
  const testing_support::TempFolder* dir_ = nullptr;
  std::vector<Snapshot> trace_;
};

// The session: save a flag change with a note edited in place, save a new
// note, save a flag change alone, delete an entry, add a verb through the
// lookup, quit (the exit pass sorts and cuts).
// The definitions fill their fields, so that the new ones, typed after
// clearing, change bytes in both halves of the record: a record stored only
// in part shows.
const std::string kLong = " -- a definition long enough to reach the end of its field";

void StoreDictionary(const testing_support::TempFolder& dir) {
  dir.Write(editor::kVerbListFile,
            Bytes({Entry("essen", 2, 1, 8, "to eat" + kLong), Entry("gehen", 0, 0, 0, "to go" + kLong),
                   Entry("haben", 0, 0, 0, "to have" + kLong), Entry("laufen"), Entry("sehen")}));
  dir.Write(editor::kNotesFile, "isst, a\xE1");
}

const PcKey kAltC = console::ExtendedKey(46);

void ScriptSession(console::HeadlessHost& host) {
  host.Add(CharKey('a'));  // entry 1: toggle A, a new definition, the note edited in place, save
  host.Add(F(1));
  host.Add(kAltC);
  host.Type("to eat");
  host.Add(kEnter);
  host.Add(F(2));
  host.Type("I");
  host.Add(kEnter);
  host.Add(kEnter);
  host.Add(CharKey('y'));
  host.Add(F(2));  // entry 2: a new note, saved
  host.Type("geht, ging");
  host.Add(kEnter);
  host.Add(kEnter);
  host.Add(CharKey('y'));
  host.Add(kBackspace);  // back to entry 2: a flag alone, saved
  host.Add(CharKey('n'));
  host.Add(kEnter);
  host.Add(CharKey('y'));
  host.Add(F(1));  // entry 3: deleted with a new definition
  host.Add(kAltC);
  host.Type("to own");
  host.Add(kEnter);
  host.Add(F(4));
  host.Add(F(3));  // entry 4: look up a missing verb, which is appended
  host.Type("zeigen");
  host.Add(kEnter);
  host.Add(CharKey('q'));
}

std::string Describe(FileOp op) {
  switch (op) {
    case FileOp::kOpen: return "open";
    case FileOp::kRead: return "read";
    case FileOp::kWrite: return "write";
    case FileOp::kSync: return "sync";
    case FileOp::kRename: return "rename";
    case FileOp::kTruncate: return "truncate";
    case FileOp::kFind: return "find";
    case FileOp::kLink: return "link";
    case FileOp::kSyncFolder: return "folder sync";
    case FileOp::kUnlink: return "unlink";
    case FileOp::kClose: return "close";
    case FileOp::kCount: break;
  }
  return "?";
}

std::string DescribeError(int error) {
  switch (error) {
    case ENOSPC: return "ENOSPC";
    case EIO: return "EIO";
    case EACCES: return "EACCES";
    case EROFS: return "EROFS";
    case EDQUOT: return "EDQUOT";
    case console::kShortWrite: return "short write";
    default: return std::to_string(error);
  }
}

// Where a file ended up, measured against the fault-free run.
std::string Verdict(const std::string& got, const std::string& before, const std::string& after) {
  if (got == before) return "before";
  if (got == after) return "after";
  return "neither";
}

class FaultInjectionTest : public ::testing::Test {
 protected:
  // The fault-free session, with its snapshots.
  std::vector<Snapshot> CleanTrace() {
    testing_support::TempFolder dir;
    StoreDictionary(dir);
    RecordingHost host;
    ScriptSession(host);
    console::Pc pc(host, dir.path());
    host.Watch(pc, dir);
    editor::Editor editor(pc);
    editor.RunEditor();
    host.Finish();
    EXPECT_EQ(host.keys_left(), 0u);
    return host.trace();
  }

  struct Outcome {
    std::string message;  // of the error stop; "" when the run ended without one
    int fired = 0;
    std::string verbs;
    std::string notes;
    bool temporary_left = false;
  };

  Outcome RunWithFault(FileOp op, int nth, int error, const std::string& name = {}) {
    testing_support::TempFolder dir;
    StoreDictionary(dir);
    console::HeadlessHost host;
    ScriptSession(host);
    Outcome out;
    {
      console::Pc pc(host, dir.path());
      pc.host_files().InjectFault(op, nth, error, name);
      try {
        editor::Editor editor(pc);
        editor.RunEditor();
      } catch (const console::ErrorStop& stop) {
        out.message = stop.message();
        console::ShowErrorStop(pc, stop);  // as the program ends after a stop
      } catch (const console::ScriptEnded&) {
        out.message = "(key script ran out)";
      }
      out.fired = pc.host_files().FaultsFired();
    }
    out.verbs = dir.Read(editor::kVerbListFile);
    out.notes = dir.Read(editor::kNotesFile);
    out.temporary_left = dir.Exists(std::string(editor::kVerbListFile) + ".new");
    return out;
  }
};

TEST_F(FaultInjectionTest, TheSessionWritesBothFilesAndRunsTheExitPass) {
  const std::vector<Snapshot> trace = CleanTrace();
  ASSERT_GE(trace.size(), 2u);
  const Snapshot& end = trace.back();
  // Every kind of call that the sweep below fails is made at least once.
  for (const FileOp op : {FileOp::kOpen, FileOp::kWrite, FileOp::kSync, FileOp::kRename, FileOp::kSyncFolder})
    EXPECT_GT(end.calls[static_cast<std::size_t>(op)], 0) << Describe(op);
  // The list comes out sorted without the deleted entry, the note appended.
  std::vector<std::string> verbs;
  for (std::size_t at = 0; at + 96 <= end.verbs.size(); at += 96) verbs.push_back(end.verbs.substr(at, 24));
  const std::vector<std::string> want = {editor::VerbRecord::FitField("essen", 24),
                                         editor::VerbRecord::FitField("gehen", 24),
                                         editor::VerbRecord::FitField("laufen", 24),
                                         editor::VerbRecord::FitField("sehen", 24),
                                         editor::VerbRecord::FitField("zeigen", 24)};
  EXPECT_EQ(verbs, want);
  ASSERT_GE(end.verbs.size(), 96u);
  EXPECT_EQ(end.verbs.substr(32, 64), editor::VerbRecord::FitField("to eat", 64));
  EXPECT_EQ(end.notes, std::string("Isst, a\xE1") + "geht, ging");
  EXPECT_EQ(end.verbs.substr(96 + 24, 2), std::string("\x00\x20", 2));  // gehen: flag N
}

TEST_F(FaultInjectionTest, EveryFailingCallEndsInTheErrorStopWithNothingHalfWritten) {
  const std::vector<Snapshot> trace = CleanTrace();
  ASSERT_GE(trace.size(), 2u);
  const CallCounts& total = trace.back().calls;

  struct Case {
    FileOp op;
    std::vector<int> errors;
  };
  const Case cases[] = {
      {FileOp::kOpen, {ENOSPC, EIO, EACCES, EROFS, EDQUOT}},
      {FileOp::kWrite, {ENOSPC, EIO, EACCES, EROFS, EDQUOT, console::kShortWrite}},
      {FileOp::kSync, {ENOSPC, EIO, EACCES, EROFS, EDQUOT}},
      {FileOp::kRename, {ENOSPC, EIO, EACCES, EROFS, EDQUOT}},
      {FileOp::kTruncate, {EIO, EROFS}},
      {FileOp::kSyncFolder, {EIO, ENOSPC, EDQUOT}},
  };
  auto expected_message = [](int error) -> std::string {
    switch (error) {
      case ENOSPC:
      case EDQUOT:
      case console::kShortWrite: return "Disk full";
      case EIO: return "Device I/O error";
      case EROFS: return "Permission denied";  // a write-protected disk
      default: return "Path/File access error";  // refused by ordinary permissions
    }
  };

  int injected = 0;
  int survived = 0;
  for (const Case& c : cases) {
    const auto op = static_cast<std::size_t>(c.op);
    for (int nth = 1; nth <= total[op]; ++nth) {
      // The last snapshot before this call and the first one after it.
      std::size_t i = 0;
      while (i + 1 < trace.size() && trace[i + 1].calls[op] < nth) ++i;
      ASSERT_LT(i + 1, trace.size());
      const Snapshot& before = trace[i];
      const Snapshot& after = trace[i + 1];
      for (const int error : c.errors) {
        const std::string what = Describe(c.op) + " " + std::to_string(nth) + " with " + DescribeError(error);
        SCOPED_TRACE(what);
        const Outcome out = RunWithFault(c.op, nth, error);
        injected += out.fired;
        // The pair as a whole is the old one or the new one: never the new
        // note with the old record, nor the reverse.
        const std::string verbs = Verdict(out.verbs, before.verbs, after.verbs);
        const std::string notes = Verdict(out.notes, before.notes, after.notes);
        const bool one_pair = verbs != "neither" && (notes == verbs || before.notes == after.notes ||
                                                     (notes != "neither" && before.verbs == after.verbs));
        EXPECT_EQ(out.fired, 1);
        EXPECT_EQ(out.message, expected_message(error));
        EXPECT_TRUE(one_pair) << editor::kVerbListFile << " " << verbs << ", " << editor::kNotesFile << " " << notes;
        EXPECT_FALSE(out.temporary_left);
        if (out.fired == 1 && out.message == expected_message(error) && one_pair && !out.temporary_left) ++survived;
      }
    }
  }
  std::cout << "[ faults   ] " << injected << " faults injected over " << total[static_cast<std::size_t>(FileOp::kOpen)]
            << " opens, " << total[static_cast<std::size_t>(FileOp::kWrite)] << " writes, "
            << total[static_cast<std::size_t>(FileOp::kSync)] << " syncs and "
            << total[static_cast<std::size_t>(FileOp::kRename)] << " renames; " << survived
            << " survived with nothing lost\n";
  RecordProperty("faults_injected", injected);
  RecordProperty("faults_survived", survived);
  EXPECT_EQ(survived, injected);
}

// The existence test reads every failure as a missing file; a failing look
// for an interrupted compact's journal cannot tell that the pair is whole,
// so it is the error stop.
TEST_F(FaultInjectionTest, AFailingSearchForTheDataFilesEndsQuietlyAndTouchesNothing) {
  const std::pair<std::string, bool> searches[] = {
      {editor::kVerbListFile, false}, {editor::kNotesFile, false}, {editor::kCompactJournal, true}};
  for (const auto& [name, stops] : searches) {
    for (const int error : {EIO, EACCES, ENOSPC}) {
      SCOPED_TRACE(name + " " + DescribeError(error));
      testing_support::TempFolder dir;
      StoreDictionary(dir);
      const std::string verbs = dir.Read(editor::kVerbListFile);
      const std::string notes = dir.Read(editor::kNotesFile);
      const Outcome out = RunWithFault(FileOp::kFind, 1, error, name);
      EXPECT_EQ(out.fired, 1);
      EXPECT_EQ(out.message != "", stops);
      EXPECT_EQ(out.verbs, verbs);
      EXPECT_EQ(out.notes, notes);
    }
  }
}

}  // namespace
}  // namespace editor_test
