// A notes file at and past the last position a 32-bit window can name
// (2^31 - 1): a new note that would not fit there is refused with the bell
// and the entry stays as it was; one that fits is stored and shown again.
// The files are sparse: they take almost no room on disk.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "editor_fixture.h"

namespace editor_test {
namespace {

constexpr int64_t kLast = INT32_MAX;  // the last position a window can name

class LargeNotesTest : public EditorTest {
 protected:
  void TearDown() override {
    editor_.reset();
    pc_.reset();
    std::filesystem::remove(dir_.File(editor::kNotesFile));
  }
  // A notes file of `size` bytes: "head" at its start, zeros behind.
  void StoreSparse(int64_t size) {
    Store({Entry("essen", 0, 0, 0, "to eat"), Entry("gehen")}, "head");
    std::filesystem::resize_file(dir_.File(editor::kNotesFile), static_cast<std::uintmax_t>(size));
  }
  int64_t NotesSize() const {
    return static_cast<int64_t>(std::filesystem::file_size(dir_.File(editor::kNotesFile)));
  }
};

TEST_F(LargeNotesTest, ANewNoteIsPlacedOnlyWhereAllItsBytesHaveAPosition) {
  struct Case {
    int64_t size;      // of the notes file
    std::string typed;
    bool placed;
  };
  const Case cases[] = {
      {kLast - 3, "abc", true},   // ends on the last position
      {kLast - 3, "abcd", false},
      {kLast - 2, "ab", true},
      {kLast - 2, "a", true},     // and its blank on the last position
      {kLast - 1, "a", false},    // no position left for the blank after it
      {kLast - 1, "", true},      // an empty note still takes its start
      // Not even a start left: refused before the field opens, so what
      // follows are keys of the entry screen (x, y and z do nothing there).
      {kLast, "", false},
      {kLast, "xyz", false},
      {kLast + 1, "xyz", false},
      {int64_t{1} << 32, "xyz", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.size) + " '" + c.typed + "'");
    host_ = console::HeadlessHost{};
    StoreSparse(c.size);
    const std::string list_before = dir_.Read(editor::kVerbListFile);
    Keys({F(2)});
    Type(c.typed);
    Keys({kEnter, kEnter, CharKey('y')});
    EXPECT_FALSE(Run());
    const editor::VerbRecord stored = Stored()[0];
    if (c.placed) {
      EXPECT_EQ(host_.bells(), 0);
      EXPECT_EQ(stored.NoteStart, c.size + 1);
      EXPECT_EQ(stored.NoteLength, static_cast<int16_t>(c.typed.size()));
      const int64_t grown = c.typed.empty() ? 0 : c.typed.size() == 1 ? 2 : static_cast<int64_t>(c.typed.size());
      EXPECT_EQ(NotesSize(), c.size + grown);
      EXPECT_LE(NotesSize(), kLast);
    } else {
      // The bell, no prompt (the entry is unchanged), not a byte written.
      EXPECT_EQ(host_.bells(), 1);
      EXPECT_EQ(dir_.Read(editor::kVerbListFile), list_before);
      EXPECT_EQ(NotesSize(), c.size);
    }
    editor_.reset();
    pc_.reset();
  }
}

TEST_F(LargeNotesTest, ARefusedNoteLeavesTheEntryAsItWasInMemoryToo) {
  StoreSparse(kLast - 3);
  const editor::VerbRecord before = Stored()[0];
  Keys({F(2)});
  Type("abcd");
  Keys({kEnter});
  EXPECT_FALSE(Run());
  EXPECT_EQ(host_.bells(), 1);
  EXPECT_EQ(editor_->current().record, before);
  EXPECT_EQ(editor_->current().note, "");
  EXPECT_FALSE(editor_->current().note_edited);
  EXPECT_EQ(Line(10), "=+");
}

// Keys typed ahead for the note that was refused are dropped with the
// bell; they must not go on to toggle flags.
TEST_F(LargeNotesTest, KeysTypedAheadForARefusedNoteAreDropped) {
  struct Case {
    int64_t size;
    std::string typed;  // in the field, before Enter
  };
  const Case cases[] = {{kLast, ""}, {kLast - 3, "abcd"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size);
    host_ = console::HeadlessHost{};
    StoreSparse(c.size);
    const editor::VerbRecord before = Stored()[0];
    Keys({F(2)});
    if (c.typed.empty()) {
      host_.TypeAhead("abc");
    } else {
      Type(c.typed);
      Keys({kEnter});
      host_.TypeAhead("abc");
    }
    Keys({kDown});
    EXPECT_FALSE(Run());
    EXPECT_EQ(host_.bells(), 1);
    EXPECT_EQ(editor_->current().record.Flags, before.Flags);
    EXPECT_EQ(editor_->current().record.NoteLength, 1);  // the key after the drop still works
    editor_.reset();
    pc_.reset();
  }
}

TEST_F(LargeNotesTest, ANoteStoredAtTheEndOfTheRangeIsShownAgain) {
  StoreSparse(kLast - 3);
  Keys({F(2)});
  Type("abc");
  Keys({kEnter, kEnter, CharKey('y'), kBackspace});  // saved, then back to it
  EXPECT_FALSE(Run());
  EXPECT_EQ(Line(10), "=abc+");
  EXPECT_EQ(editor_->current().note, "abc");
}

TEST_F(LargeNotesTest, WindowsBeyondTheRangeOfALengthAreReadAndMoved) {
  // A file longer than 2^31 - 1: its length as a 32-bit number stops at the
  // last position, but windows near that position still load and move over
  // the real bytes behind it.
  StoreSparse(kLast + 100);
  {
    std::fstream out(dir_.File(editor::kNotesFile), std::ios::binary | std::ios::in | std::ios::out);
    out.seekp(kLast - 2);  // positions kLast - 1 to kLast + 2
    out.write("wxyz", 4);
  }
  dir_.Write(editor::kVerbListFile, Bytes({Entry("essen", 0, static_cast<int32_t>(kLast - 1), 2)}));
  Keys({kDown, kDown});  // the window grows over positions past the range
  EXPECT_FALSE(Run());
  EXPECT_EQ(editor_->current().note, "wxyz");
  EXPECT_EQ(Line(10), "=wxyz+");
}

}  // namespace
}  // namespace editor_test
