/*
 * Checks FileExists against a real temporary folder, then exercises DosFrame directly. The fixture
 * fills the folder with plain files, a read-only file and directories; the tests ask through a
 * HostFiles opened on it and expect -1 for present and 0 for absent. Failing searches come from
 * faults put into the HostFiles and from a child process without privileges. The DosFrame tests
 * need no folder: they hand the frame small lambdas that return a result or a negated errno, and
 * the steps that ran, noted in order, show whether control went on or jumped to the clean-up.
 */
#include "support/file_exists.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <new>
#include <string>
#include <vector>

#include "common/as_nobody.h"
#include "common/temp_folder.h"
#include "console/host_files.h"
#include "support/dos_frame.h"

namespace {

using testing_support::TempFolder;

// A fresh fixture object is built for each test, so files that one test adds are not there for the
// next.
class FileExistsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_.Write("verblist.vrb", std::string(96, 'x'));
    // Has no bytes at all, so judging presence by size would fail on it.
    folder_.Write("Verbnote.vrb", "");
    folder_.Write(".hidden", "h");
    // Must be written before the chmod below, which needs the file to exist and then takes the
    // write bits away.
    folder_.Write("locked.vrb", "r");
    ::chmod(folder_.File("locked.vrb").c_str(), 0444);
    folder_.Write("two words", "w");
    ::mkdir(folder_.File("sub").c_str(), 0755);
    folder_.Write("sub/inner.txt", "i");
    ::mkdir(folder_.File("onlydir.vrx").c_str(), 0755);
  }

  // Has to stay declared before files_, whose initializer asks it for the path; members are built
  // in the order of their declaration.
  TempFolder folder_;
  console::HostFiles files_{folder_.path()};
};

TEST_F(FileExistsTest, RegularFilesCountAndOthersDoNot) {
  struct Case {
    const char* name;
    // -1 has all sixteen bits set; a plain 1 for "present" would fail the row.
    int16_t expected;
  };
  const std::vector<Case> cases = {
      {"verblist.vrb", -1},
      {"Verbnote.vrb", -1},  // empty, still a file
      {".hidden", -1},
      {"locked.vrb", -1},
      {"two words", -1},
      {"sub/inner.txt", -1},
      {"missing.vrb", 0},
      {"sub", 0},            // a directory
      {"onlydir.vrx", 0},
      {"missing/inner.txt", 0},
      {"sub/", 0},
      // Names are passed on as given: no blanks removed.
      {" two words", 0},
      {"verblist.vrb ", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(support::FileExists(files_, c.name), c.expected) << '"' << c.name << '"';
}

// A `?` inside a name takes one character: "verb?ist.vrb" fits verblist.vrb, while "verb?.vrb"
// would have to cover the four letters "list" and finds nothing.
TEST_F(FileExistsTest, WildcardsMatchAnyFile) {
  struct Case {
    const char* pattern;
    int16_t expected;
  };
  const std::vector<Case> cases = {
      {"*.vrb", -1},       {"verb?ist.vrb", -1}, {"*", -1},       {"sub/*.txt", -1},
      {"*.xyz", 0},        {"verb?.vrb", 0},     {"sub/*.vrb", 0},
      {"*.vrx", 0},  // matches only a directory
      {".hid*", -1},  // hidden files match a wildcard as a find-first with them in its mask does
      {"*den", -1},
  };
  for (const Case& c : cases) EXPECT_EQ(support::FileExists(files_, c.pattern), c.expected) << c.pattern;
}

// Only `*` and `?` are wildcards, with the PC's meaning (name_pattern_test
// has the whole grammar); these are the cases seen through the folder.
TEST_F(FileExistsTest, OtherCharactersStandForThemselves) {
  folder_.Write("x[1].txt", "b");
  // One file name containing a backslash, which the host does not treat as a folder separator.
  folder_.Write("back\\slash", "b");
  // Has no extension, so "README.*" and "README.?" match with nothing behind the dot, while
  // "README.x*" still needs an x.
  folder_.Write("README", "r");
  // Makes "verb?.vrb" succeed here although it fails with the fixture's own files: a `?` at the
  // end of the name part may also stand for no character.
  folder_.Write("verb.vrb", "v");
  struct Case {
    const char* pattern;
    int16_t expected;
  };
  const std::vector<Case> cases = {
      {"x[1].txt", -1},     {"x1.txt", 0},        {"x[1]*", -1},       {"x[!2].txt", 0},
      {"back\\slash", -1}, {"backslash", 0},     {"back\\*", -1},
      {"*.*", -1},          {"README.*", -1},     {"README.?", -1},    {"READM?", -1},
      {"README.x*", 0},     {"verb?.vrb", -1},    {"sub/*.*", -1},     {"onlydir.*", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(support::FileExists(files_, c.pattern), c.expected) << c.pattern;
  // `*.*` finds a name without extension when that is the only file.
  TempFolder lone;
  // A folder of its own is needed because the fixture's folder holds names with a dot that would
  // satisfy `*.*` anyway.
  lone.Write("README", "r");
  console::HostFiles lone_files{lone.path()};
  EXPECT_EQ(support::FileExists(lone_files, "*.*"), -1);
  EXPECT_EQ(support::FileExists(lone_files, "README.*"), -1);
  EXPECT_EQ(support::FileExists(lone_files, "*."), -1);
  EXPECT_EQ(support::FileExists(lone_files, "*.vrb"), 0);
}

TEST_F(FileExistsTest, DeviceErrorDuringTheSearchMeansAbsent) {
  for (const int error : {EIO, ENXIO, ENOMEDIUM}) {
    // The file is there throughout, so an answer of 0 comes from the fault and not from a missing
    // name.
    files_.InjectFault(console::FileOp::kFind, 1, error);
    EXPECT_EQ(support::FileExists(files_, "verblist.vrb"), 0) << error;
  }
  // Each fault was used up by the search it hit, so the same name is found again.
  EXPECT_EQ(support::FileExists(files_, "verblist.vrb"), -1);
}

TEST_F(FileExistsTest, NamesOfOneToSixtyFourCharactersArePassedOn) {
  // 60 + 4 = 64 characters, the longest name taken; the next one has 61 + 4 = 65.
  const std::string name64 = std::string(60, 'n') + ".vrb";
  const std::string name65 = std::string(61, 'n') + ".vrb";
  folder_.Write(name64, "6");
  // This file really exists, so 0 for it below means that the name was refused, not that nothing
  // was found.
  folder_.Write(name65, "6");
  folder_.Write("a", "1");
  EXPECT_EQ(support::FileExists(files_, "a"), -1);
  EXPECT_EQ(support::FileExists(files_, name64), -1);
  EXPECT_EQ(support::FileExists(files_, name65), 0);
  EXPECT_EQ(support::FileExists(files_, ""), 0);
  // A zero byte would cut the name short and test a different file.
  EXPECT_EQ(support::FileExists(files_, std::string("verblist.vrb\0x", 14)), 0);
}

TEST_F(FileExistsTest, MissingFolderMeansAbsent) {
  console::HostFiles nowhere(folder_.File("no-such-folder"));
  EXPECT_EQ(support::FileExists(nowhere, "verblist.vrb"), 0);
  EXPECT_EQ(support::FileExists(nowhere, "*"), 0);
}

TEST_F(FileExistsTest, FolderThatCannotBeReadMeansAbsent) {
  // Permission bits bind only a program without privileges: check in a child
  // that has none, in a folder that it may read but for `sub`.
  ASSERT_EQ(::chmod(folder_.path().c_str(), 0755), 0);
  // Mode 0 closes `sub` to the child, while 0755 on the folder above still lets it in.
  ASSERT_EQ(::chmod(folder_.File("sub").c_str(), 0), 0);
  // An expectation that failed inside the child would not reach this process, so the lambda
  // answers with a number that names the failed check.
  const int outcome = testing_support::RunAsNobody([&] {
    if (support::FileExists(files_, "verblist.vrb") != -1) return 1;  // the folder itself is readable
    if (support::FileExists(files_, "sub/inner.txt") != 0) return 2;
    if (support::FileExists(files_, "sub/*") != 0) return 3;
    return 0;
  });
  // An EXPECT rather than an ASSERT, so that the chmod below gives `sub` its permissions back even
  // after a failure.
  EXPECT_EQ(outcome, 0) << "1 to 3: the check that failed; 126: no privileges could be dropped";
  ::chmod(folder_.File("sub").c_str(), 0755);
}

// The frame under both file routines.

struct Trace {
  std::vector<std::string> steps;
  void Note(const char* what) { steps.emplace_back(what); }
};

TEST(DosFrameTest, CriticalErrorAbandonsTheStepsAndRunsTheCleanUp) {
  for (int error : {EIO, ENXIO, ENODEV, ENOMEDIUM, EMEDIUMTYPE}) {
    support::DosFrame frame;
    Trace trace;
    frame.Run(
        [&] {
          trace.Note("before");
          // Control does not come back from this call: the frame leaves the steps, "after" is not
          // noted and the clean-up runs.
          frame.CallDos([&] { return int64_t{-error}; });
          trace.Note("after");
        },
        [&] { trace.Note("clean-up"); });
    EXPECT_EQ(trace.steps, (std::vector<std::string>{"before", "clean-up"})) << "errno " << error;
    // Checked after Run has returned: the mark of the error must be gone by then, or the next run
    // would start with it.
    EXPECT_FALSE(frame.CriticalErrorSeen());
    EXPECT_FALSE(frame.HandlerInForce()) << "handler left in force";
  }
}

TEST(DosFrameTest, OrdinaryOutcomesGoBackToTheSteps) {
  // None of these is a device error, so the steps get the value itself. The last one, -2^40, has
  // 32 zero low bits and would turn into 0 if it were cut to an int.
  for (int64_t outcome : {int64_t{7}, int64_t{0}, int64_t{-ENOENT}, int64_t{-EACCES}, int64_t{-EROFS},
                          int64_t{-ENOSPC}, int64_t{-EISDIR}, int64_t{-1} << 40}) {
    support::DosFrame frame;
    Trace trace;
    // Differs from all the outcomes, so a result that never arrived is noticed.
    int64_t seen = 1234;
    frame.Run(
        [&] {
          seen = frame.CallDos([&] { return outcome; });
          trace.Note("after");
        },
        [&] { trace.Note("clean-up"); });
    EXPECT_EQ(seen, outcome);
    // The clean-up is missing from the list because it belongs to abandoned steps; steps that
    // reach their end do not run it.
    EXPECT_EQ(trace.steps, (std::vector<std::string>{"after"})) << "outcome " << outcome;
  }
}

TEST(DosFrameTest, AnyOtherEscapeFromTheStepsEndsInTheCleanUp) {
  support::DosFrame frame;
  Trace trace;
  EXPECT_NO_THROW(frame.Run([] { throw std::bad_alloc(); }, [&] { trace.Note("clean-up"); }));
  EXPECT_EQ(trace.steps, (std::vector<std::string>{"clean-up"}));
}

TEST(DosFrameTest, OwnHandlerIsInForceOnlyWhileTheRoutineRuns) {
  support::DosFrame frame;
  std::vector<int> earlier_handler_saw;
  frame.SetHandlerInForce([&](int error) {
    earlier_handler_saw.push_back(error);
    return int16_t{0};
  });
  // Starts as true; the statement behind CallDos clears it, so it stays true only if that
  // statement is never reached.
  bool abandoned = true;
  frame.Run(
      [&] {
        frame.CallDos([] { return int64_t{-EIO}; });
        abandoned = false;
      },
      [] {});
  EXPECT_TRUE(abandoned);
  EXPECT_TRUE(earlier_handler_saw.empty());

  // Put back: a device error outside the routine is the earlier handler's,
  // and the service's failure comes back.
  EXPECT_EQ(frame.CallDos([] { return int64_t{-ENODEV}; }), -ENODEV);
  // A single entry: the EIO raised inside Run went to the frame's own handler and was not passed
  // on.
  EXPECT_EQ(earlier_handler_saw, (std::vector<int>{ENODEV}));
}

TEST(DosFrameTest, CriticalErrorHandlerNotesTheErrorAndAnswersIgnore) {
  support::DosFrame frame;
  EXPECT_EQ(frame.CriticalErrorHandler(EIO), 0);
  // Called directly, without Run around it, the handler leaves its mark set.
  EXPECT_TRUE(frame.CriticalErrorSeen());
}

TEST(DosFrameTest, NameConversionCopiesOneToSixtyFourCharactersUnchanged) {
  support::DosFrame frame;
  // 12 + 49 + 3 = 64 characters, with blanks, mixed case and wildcards that must come through as
  // they are.
  const std::string name64 = " Mixed Case " + std::string(49, '*') + "?.x";
  ASSERT_EQ(name64.size(), 64u);
  ASSERT_TRUE(frame.ConvertName(name64));
  EXPECT_EQ(std::string(frame.NameBuffer().data(), 64), name64);
  // The buffer needs a 65th byte for the terminator of the longest name.
  EXPECT_EQ(frame.NameBuffer()[64], '\0');
  EXPECT_EQ(frame.Name(), name64);

  // A shorter name leaves nothing of the longer one behind.
  ASSERT_TRUE(frame.ConvertName("a"));
  EXPECT_EQ(frame.Name(), "a");
  EXPECT_EQ(frame.NameBuffer()[1], '\0');

  EXPECT_FALSE(frame.ConvertName(""));
  EXPECT_FALSE(frame.ConvertName(name64 + "x"));
  // Three characters would be a fine length; the zero byte inside is what gets the name refused.
  EXPECT_FALSE(frame.ConvertName(std::string("a\0b", 3)));
}

}  // namespace
