// Sorting and compacting the verb list on the way out.
#include "editor/exit_pass.h"

#include <cerrno>

#include "editor/data_files.h"
#include "editor_fixture.h"

namespace editor_test {
namespace {

class ExitPassTest : public EditorTest {
 protected:
  // Runs the pass directly over the stored files.
  std::string Pass() {
    pc_ = std::make_unique<console::Pc>(host_, dir_.path());
    editor::DataFiles files(pc_->files());
    files.OpenVerbList();
    files.OpenNotes();
    editor::ExitPass pass(*pc_, files);
    editor::VerbRecord current;
    try {
      pass.SortAndCompact(current);
    } catch (const console::ErrorStop& stop) {
      return stop.message();
    }
    return "";
  }
  std::vector<std::string> Verbs() const {
    std::vector<std::string> out;
    for (const auto& r : Stored()) {
      std::string v = r.Verb;
      while (!v.empty() && (v.back() == ' ' || v.back() == '\0')) v.pop_back();
      out.push_back(v);
    }
    return out;
  }
};

std::vector<editor::VerbRecord> Named(const std::vector<std::string>& verbs) {
  std::vector<editor::VerbRecord> out;
  for (const auto& v : verbs) out.push_back(Entry(v));
  return out;
}

TEST_F(ExitPassTest, SortsAndCutsMarkedEntries) {
  struct Case {
    std::vector<std::string> verbs;
    std::vector<std::string> want;
  };
  const Case cases[] = {
      // Ten entries, the last blank, one marked: both go.
      {{"j", "b", "~h", "d", "c", "g", "f", "e", "a", ""}, {"a", "b", "c", "d", "e", "f", "g", "j"}},
      // Nothing marked: nine sorted, the blank one stays last.
      {{"j", "b", "h", "d", "c", "g", "f", "e", "a", ""}, {"a", "b", "c", "d", "e", "f", "g", "h", "j", ""}},
      {{"cat", "Bear", "apple"}, {"apple", "Bear", "cat"}},
      {{"zu", " leading", "ab"}, {" leading", "ab", "zu"}},
      {{"~~twice", "b", "~once", "a"}, {"a", "b"}},
      // Verbs beginning above "~" sort behind the marks but are never cut.
      {{"\x84rgern", "~weg", "\xFF", "essen", "~~alt"}, {"essen", "\x84rgern", "\xFF"}},
      {{"~a", "~b"}, {}},
      // Exactly one mark and one verb beginning with a byte of 127 or more:
      // the one cut is the marked entry, not the verb sorted behind it.
      {{"\xE4rgern", "~weg", "essen"}, {"essen", "\xE4rgern"}},
      {{"~x", "\x7F"}, {"\x7F"}},
      {{"b", "\x80", "~", "a", ""}, {"a", "b", "\x80"}},
  };
  for (const Case& c : cases) {
    host_ = console::HeadlessHost{};
    Store(Named(c.verbs));
    EXPECT_EQ(Pass(), "");
    EXPECT_EQ(Verbs(), c.want) << c.verbs.size();
  }
}

TEST_F(ExitPassTest, ShowsProgressAndRingsOnce) {
  Store(Named({"b", "a"}));
  EXPECT_EQ(Pass(), "");
  EXPECT_EQ(Line(1), "Please wait while the verbs are sorted.");
  EXPECT_EQ(Line(2), "");
  EXPECT_EQ(Line(3), "Verbs sorted; now saving");
  EXPECT_EQ(Line(4), "All done");
  EXPECT_EQ(host_.bells(), 1);
  EXPECT_EQ(host_.presents(), 3);  // each step reaches the terminal
}

TEST_F(ExitPassTest, KeepsTrailingBytesWhenNothingIsCut) {
  const std::string partial = "partial record";
  dir_.Write(editor::kVerbListFile, Bytes(Named({"b", "a"})) + partial);
  dir_.Write(editor::kNotesFile, "");
  EXPECT_EQ(Pass(), "");
  EXPECT_EQ(dir_.Read(editor::kVerbListFile), Bytes(Named({"a", "b"})) + partial);
}

TEST_F(ExitPassTest, KeepsThePreviousVersionAsBackup) {
  Store(Named({"b", "a"}));
  const std::string before = dir_.Read(editor::kVerbListFile);
  EXPECT_EQ(Pass(), "");
  EXPECT_EQ(dir_.Read("verblist.vrb.bak"), before);
  EXPECT_FALSE(dir_.Exists("verblist.vrb.new"));
}

TEST_F(ExitPassTest, MoreThan1363EntriesStopWithTheFileUntouched) {
  std::vector<std::string> verbs(1364, "x");
  Store(Named(verbs));
  const std::string before = dir_.Read(editor::kVerbListFile);
  EXPECT_EQ(Pass(), "Subscript out of range");
  EXPECT_EQ(dir_.Read(editor::kVerbListFile), before);
  // A blank last entry does not count.
  verbs.back() = "";
  Store(Named(verbs));
  EXPECT_EQ(Pass(), "");
}

TEST_F(ExitPassTest, FailuresLeaveTheOldFileByteForByte) {
  struct Case {
    console::FileOp op;
    int error;
    const char* message;
  };
  const Case cases[] = {
      {console::FileOp::kWrite, ENOSPC, "Disk full"},
      {console::FileOp::kWrite, console::kShortWrite, "Disk full"},
      {console::FileOp::kWrite, EIO, "Device I/O error"},
      {console::FileOp::kSync, EIO, "Device I/O error"},
      {console::FileOp::kRename, EACCES, "Path/File access error"},
      {console::FileOp::kRename, EPERM, "Path/File access error"},
      {console::FileOp::kRename, EROFS, "Permission denied"},
      {console::FileOp::kOpen, EROFS, "Permission denied"},
  };
  for (const Case& c : cases) {
    Store(Named({"c", "~b", "a"}));
    const std::string before = dir_.Read(editor::kVerbListFile);
    pc_ = std::make_unique<console::Pc>(host_, dir_.path());
    editor::DataFiles files(pc_->files());
    files.OpenVerbList();
    files.OpenNotes();
    // The pass makes the calls of `op` after these.
    pc_->host_files().InjectFault(c.op, 1, c.error);
    editor::ExitPass pass(*pc_, files);
    editor::VerbRecord current;
    try {
      pass.SortAndCompact(current);
      ADD_FAILURE() << c.message;
    } catch (const console::ErrorStop& stop) {
      EXPECT_EQ(stop.message(), c.message);
    }
    EXPECT_EQ(dir_.Read(editor::kVerbListFile), before) << c.message;
    EXPECT_FALSE(dir_.Exists("verblist.vrb.new")) << c.message;
  }
}

TEST_F(ExitPassTest, EmptyListDoesNothing) {
  Store({});
  EXPECT_EQ(Pass(), "");
  EXPECT_EQ(dir_.Read(editor::kVerbListFile), "");
}

}  // namespace
}  // namespace editor_test
