// Data files that no editor of ours wrote: broken records, note windows far
// outside the notes file, every byte value in every field, terminal escapes
// in the notes, lists longer than the editor's entry numbers reach, empty
// files and folders in the files' place.  Browsing, editing without saving
// and quitting must neither fail nor change a byte of either file.
#include <sys/stat.h>

#include <climits>
#include <filesystem>
#include <iostream>
#include <set>
#include <string>
#include <vector>

#include "editor/data_files.h"
#include "editor_fixture.h"

namespace editor_test {
namespace {

const PcKey kAltC = console::ExtendedKey(46);

// A raw 96-byte record; numbers are little-endian.
std::string RawRecord(const std::string& verb, int16_t flags, int32_t note_start, int16_t note_length,
                      const std::string& definition = "") {
  return Bytes({Entry(verb, flags, note_start, note_length, definition)});
}

// Records whose text fields between them hold every byte value 0 to 255,
// and whose number fields hold byte patterns from the same run.
std::string EveryByteRecords() {
  std::string out;
  for (int r = 0; r < 11; ++r) {
    std::string record(96, '\0');
    for (int i = 0; i < 24; ++i) record[static_cast<std::size_t>(i)] = static_cast<char>((r * 24 + i) % 256);
    for (int i = 24; i < 32; ++i) record[static_cast<std::size_t>(i)] = static_cast<char>((r * 37 + i * 11) % 256);
    for (int i = 0; i < 64; ++i)
      record[static_cast<std::size_t>(32 + i)] = static_cast<char>((r * 64 + 255 - i) % 256);
    out += record;
  }
  return out;
}

std::string EveryByte(int times) {
  std::string out;
  for (int t = 0; t < times; ++t)
    for (int b = 0; b < 256; ++b) out.push_back(static_cast<char>(b));
  return out;
}

// Control bytes and the escape sequences a terminal would act on.
std::string HostileNotes() {
  const std::vector<std::string> pieces = {
      "\x1b[2J",        "\x1b[H",        "\x1b]0;owned\x07", "\x1b""c",       "\x9b""31m", "\x0c",
      "\x0b",           "\x07",          "\x08\x08\x08",     "\x7f",          "\r\n",      "\t\t",
      "\x1b[6n",        "\x1bP+q\x1b\\", "\x1b[?1049h",      "\x1b[1;24r",    "\x1c\x1d\x1e\x1f",
      "\x1b[999;999H",  "\x1b(0",        "\x0e\x0f",         "\x1b[5m",       std::string(1, '\0'),
  };
  std::string out;
  for (int round = 0; round < 20; ++round)
    for (const std::string& p : pieces) out += p;
  for (int b = 0; b < 32; ++b) out.push_back(static_cast<char>(b));
  for (int b = 127; b < 160; ++b) out.push_back(static_cast<char>(b));
  return out;
}

// The folder's entries, to see that nothing was created beside the files.
std::set<std::string> Listing(const std::string& folder) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) names.insert(entry.path().filename());
  return names;
}

class BadDataTest : public EditorTest {
 protected:
  // Every command that changes an entry in memory, on `entries` entries in
  // turn, each left without saving; then back one entry and quit.
  void BrowseWithoutSaving(int entries) {
    for (int e = 0; e < entries; ++e) {
      Keys({CharKey('a'), CharKey('N'), kDown, kDown, kRight, kLeft, kUp, kUp, kUp, kRight, kDown});
      Keys({F(1)});
      Type("def");
      Keys({kEnter, F(2)});
      Type("note");
      Keys({kEnter, F(2), kAltC, kEnter, F(3), kEnter});  // a blank lookup looks nothing up
      Keys({kLeft, kLeft, kEnter, CharKey('n')});
    }
    Keys({kBackspace, CharKey('b'), kEsc, CharKey('n')});
  }

  // Runs the script; the error stop's message, or "" when the run quit.
  std::string RunToEnd() {
    try {
      EXPECT_TRUE(Run()) << "the key script ran out before the editor quit";
    } catch (const console::ErrorStop& stop) {
      return stop.message();
    }
    return "";
  }

  void ExpectUntouched(const std::string& verbs, const std::string& notes) {
    EXPECT_EQ(dir_.Read(editor::kVerbListFile), verbs);
    EXPECT_EQ(dir_.Read(editor::kNotesFile), notes);
    EXPECT_EQ(Listing(dir_.path()), (std::set<std::string>{editor::kVerbListFile, editor::kNotesFile}));
  }
};

TEST_F(BadDataTest, BrowsingAndEditingWithoutSavingChangesNoByte) {
  const std::string short_notes = "a short note text";
  const auto n = static_cast<int32_t>(short_notes.size());
  struct Case {
    const char* name;
    std::string verbs;
    std::string notes;
    int entries;  // how many to browse
  };
  const Case cases[] = {
      {"trailing partial record", Bytes({Entry("ab"), Entry("cd", 0, 1, 5), Entry("ef")}) + std::string(50, '\xAA'),
       short_notes, 4},
      {"a partial record only", std::string(95, 'z'), short_notes, 2},
      {"note windows out of range",
       RawRecord("neg", 0, -1, 5) + RawRecord("min", 0, INT32_MIN, INT16_MIN) +
           RawRecord("max", 0, INT32_MAX, INT16_MAX) + RawRecord("long", 0, 1, INT16_MAX) +
           RawRecord("neglen", 0, 1, -1) + RawRecord("atend", 0, n, 10) + RawRecord("lastbyte", 0, n - 1, INT16_MAX) +
           RawRecord("nostart", 0, 0, 100) + RawRecord("nearmax", 0, INT32_MAX - 1, 2) +
           RawRecord("minlen", 0, 2, INT16_MIN) + RawRecord("past", 0, n + 1000, 3),
       short_notes, 11},
      {"every byte in every field", EveryByteRecords(), EveryByte(2), 11},
      {"terminal escapes in the notes",
       RawRecord("all", 0, 1, static_cast<int16_t>(HostileNotes().size())) + RawRecord("head", 0, 1, 40) +
           RawRecord("mid", 0, 300, 200) + RawRecord("huge", 0, 2, INT16_MAX) +
           RawRecord("\x1b[2J\x1b]0;x\x07", -1, 5, 20, "\x1b[31m\x0c\x07\r\n"),
       HostileNotes(), 5},
      {"empty files", "", "", 2},
      {"empty verb list", "", short_notes, 2},
      {"empty notes", Bytes({Entry("ab", 0, 1, 5), Entry("cd")}), "", 3},
  };
  int tried = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    host_ = console::HeadlessHost{};
    dir_.Write(editor::kVerbListFile, c.verbs);
    dir_.Write(editor::kNotesFile, c.notes);
    BrowseWithoutSaving(c.entries);
    EXPECT_EQ(RunToEnd(), "");
    EXPECT_EQ(host_.keys_left(), 0u);
    ExpectUntouched(c.verbs, c.notes);
    ++tried;
  }
  std::cout << "[ bad data ] " << tried << " kinds of bad data files browsed and edited without saving\n";
  RecordProperty("bad_files_tried", tried);
}

TEST_F(BadDataTest, FoldersInPlaceOfTheDataFilesEndTheRunAtOnce) {
  struct Case {
    bool verbs_folder;
    bool notes_folder;
  };
  for (const Case c : {Case{true, false}, Case{false, true}, Case{true, true}}) {
    SCOPED_TRACE(std::to_string(c.verbs_folder) + std::to_string(c.notes_folder));
    testing_support::TempFolder dir;
    const std::string verbs = Bytes({Entry("ab", 0, 1, 3)});
    const std::string notes = "notes";
    for (const auto& [folder, name, bytes] :
         {std::tuple{c.verbs_folder, editor::kVerbListFile, verbs}, std::tuple{c.notes_folder, editor::kNotesFile, notes}}) {
      if (folder) ASSERT_EQ(::mkdir(dir.File(name).c_str(), 0755), 0);
      else dir.Write(name, bytes);
    }
    console::HeadlessHost host{CharKey('a'), kEnter, CharKey('y'), CharKey('q')};
    console::Pc pc(host, dir.path());
    editor::Editor editor(pc);
    EXPECT_NO_THROW(editor.RunEditor());
    EXPECT_EQ(host.keys_left(), 4u);  // not a key read
    EXPECT_EQ(std::filesystem::is_directory(dir.File(editor::kVerbListFile)), c.verbs_folder);
    EXPECT_EQ(std::filesystem::is_directory(dir.File(editor::kNotesFile)), c.notes_folder);
    if (!c.verbs_folder) {
      EXPECT_EQ(dir.Read(editor::kVerbListFile), verbs);
    }
    if (!c.notes_folder) {
      EXPECT_EQ(dir.Read(editor::kNotesFile), notes);
    }
    EXPECT_EQ(Listing(dir.path()).size(), 2u);
  }
}

// A list longer than entry numbers reach: the editor works on the first
// 32767 entries and leaves every byte behind them alone.
class LongListTest : public BadDataTest {
 protected:
  static constexpr std::size_t kReach = static_cast<std::size_t>(editor::DataFiles::kMaxEntries);

  void SetUp() override {
    std::vector<editor::VerbRecord> entries;
    entries.reserve(kReach + 3);
    for (std::size_t i = 0; i < kReach + 3; ++i) {
      char verb[16];
      std::snprintf(verb, sizeof verb, "v%06zu", i + 1);
      entries.push_back(Entry(verb, 0, 0, 0, "beyond"));
    }
    verbs_ = Bytes(entries) + "tail";
    dir_.Write(editor::kVerbListFile, verbs_);
    dir_.Write(editor::kNotesFile, "notes");
  }
  std::string Beyond(const std::string& bytes) const { return bytes.substr(std::min(bytes.size(), kReach * 96)); }

  std::string verbs_;
};

TEST_F(LongListTest, PagingStopsAtTheLastReachableEntry) {
  // Jump to the last reachable entry, then try to page past it.
  Keys({F(3)});
  Type("v032767");
  Keys({kEnter, kEnter, kEnter});
  EXPECT_FALSE(Run());
  EXPECT_EQ(editor_->record_count(), editor::DataFiles::kMaxEntries);
  EXPECT_EQ(editor_->entry_number(), editor::DataFiles::kMaxEntries);
  EXPECT_EQ(Row(2).substr(0, 7), "v032767");
  EXPECT_EQ(dir_.Read(editor::kVerbListFile), verbs_);
}

TEST_F(LongListTest, TheExitPassRefusesTheListAndLeavesTheBytesBehindAlone) {
  // A saved change to the last reachable entry, then quit: the exit pass
  // cannot take so many entries and stops.
  Keys({F(3)});
  Type("v032767");
  Keys({kEnter, CharKey('a'), kEnter, CharKey('y'), CharKey('q')});
  EXPECT_EQ(RunToEnd(), "Subscript out of range");
  const std::string after = dir_.Read(editor::kVerbListFile);
  ASSERT_EQ(after.size(), verbs_.size());
  EXPECT_EQ(Beyond(after), Beyond(verbs_));
  // Only the saved entry differs, in its flags.
  EXPECT_EQ(after.substr(0, (kReach - 1) * 96), verbs_.substr(0, (kReach - 1) * 96));
  EXPECT_EQ(Stored()[kReach - 1].Flags, 1);
  EXPECT_EQ(dir_.Read(editor::kNotesFile), "notes");
  EXPECT_FALSE(dir_.Exists("verblist.vrb.new"));
}

// A full list takes no new verb: the lookup rings and stays on the entry.
TEST_F(LongListTest, AddingAVerbToAFullListLeavesTheBytesBehindAlone) {
  Keys({F(3)});
  Type("zzz");
  Keys({kEnter, CharKey('q')});
  const std::string message = RunToEnd();
  const std::string after = dir_.Read(editor::kVerbListFile);
  EXPECT_EQ(Beyond(after), Beyond(verbs_)) << message;
  EXPECT_EQ(after.substr(0, kReach * 96), verbs_.substr(0, kReach * 96));
  EXPECT_EQ(message, "");
  EXPECT_EQ(host_.bells(), 1);
}

}  // namespace
}  // namespace editor_test
