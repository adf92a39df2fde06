// Moving and resizing an entry's note window with the arrow keys.
#include "editor_fixture.h"

namespace editor_test {
namespace {

class NoteWindowTest : public EditorTest {
 protected:
  const std::string notes_ = "0123456789";  // 10 bytes
};

TEST_F(NoteWindowTest, ArrowsChangeTheWindowAndReloadWhereAllowed) {
  struct Case {
    int32_t start;
    int16_t length;
    PcKey key;
    int32_t want_start;
    int16_t want_length;
    std::string shown;  // row 10, trimmed
  };
  const Case cases[] = {
      {3, 2, kLeft, 2, 2, "=12+"},
      {1, 2, kLeft, 0, 0, "=01+"},   // off the front: no window, old text stays
      {0, 0, kLeft, 0, 0, "=+"},
      {3, 2, kRight, 4, 2, "=34+"},
      {8, 2, kRight, 9, 2, "=78+"},  // would end at the file's end: text kept
      {0, 0, kRight, 1, 0, "=+"},
      {3, 2, kDown, 3, 3, "=234+"},
      {8, 2, kDown, 8, 3, "=78+"},   // no reload past the end
      // Start + length reaching the file's length exactly: still no reload,
      // one less and the window reloads.
      {7, 2, kRight, 8, 2, "=67+"},
      {8, 1, kDown, 8, 2, "=7+"},
      {6, 2, kRight, 7, 2, "=67+"},
      {7, 1, kDown, 7, 2, "=67+"},
      {3, 2, kUp, 3, 1, "=2+"},
      {3, 1, kUp, 0, 0, "=2+"},      // the window goes away
  };
  for (const Case& c : cases) {
    host_ = console::HeadlessHost{};
    Store({Entry("x", 0, c.start, c.length)}, notes_);
    host_.Add(c.key);
    EXPECT_FALSE(Run());
    const auto& r = editor_->current().record;
    EXPECT_EQ(r.NoteStart, c.want_start) << c.start << "/" << c.length << " key " << int{c.key.scan};
    EXPECT_EQ(r.NoteLength, c.want_length) << c.start << "/" << c.length << " key " << int{c.key.scan};
    EXPECT_EQ(Line(10), c.shown) << c.start << "/" << c.length << " key " << int{c.key.scan};
    EXPECT_EQ(Line(23).empty(), c.want_start <= 0);
  }
}

TEST_F(NoteWindowTest, RightThenDownOnAnEntryWithoutNoteOpensAWindow) {
  Store({Entry("x")}, notes_);
  Keys({kRight, kDown, kDown});
  EXPECT_FALSE(Run());
  EXPECT_EQ(editor_->current().record.NoteStart, 1);
  EXPECT_EQ(editor_->current().record.NoteLength, 2);
  EXPECT_EQ(Line(10), "=01+");
}

TEST_F(NoteWindowTest, SavingAMovedWindowNeverWritesTheNotesFile) {
  // The stale text of a window that did not reload must not land on the
  // bytes the window now covers.
  for (const PcKey key : {kRight, kDown, kLeft, kUp}) {
    host_ = console::HeadlessHost{};
    Store({Entry("x", 0, 8, 2), Entry("y")}, notes_);
    Keys({key, kEnter, CharKey('y')});
    EXPECT_FALSE(Run());
    EXPECT_EQ(Notes(), notes_) << int{key.scan};
  }
  // The window itself is saved (the last case shortened it).
  EXPECT_EQ(Stored()[0].NoteStart, 8);
  EXPECT_EQ(Stored()[0].NoteLength, 1);
}

TEST_F(NoteWindowTest, ReloadPastTheEndReadsZeroBytes) {
  // A window beyond the file is not loaded with the entry, but a reload
  // reads it where it lies: zero bytes past the end.
  Store({Entry("x", 0, 12, 3)}, notes_);
  Keys({kUp});
  EXPECT_FALSE(Run());
  EXPECT_EQ(editor_->current().note, std::string(2, '\0'));
  EXPECT_EQ(Row(10).substr(0, 4), std::string("=\0\0+", 4));
}

TEST_F(NoteWindowTest, NegativeOrHugeWindowsShowNoNote) {
  Store({Entry("a", 0, -5, 3), Entry("b", 0, 2, -4), Entry("c", 0, INT32_MAX, INT16_MAX)}, notes_);
  Keys({kRight, kDown, kEnter, kDown, kUp, kEnter, kRight, kDown});
  EXPECT_FALSE(Run());
  EXPECT_EQ(Notes(), notes_);
  EXPECT_EQ(Line(10), "=+");
}

}  // namespace
}  // namespace editor_test

namespace editor_test {
namespace {

// A window that starts past the end of the notes file (moved there, or
// stored so), edited with F2 and saved: the note goes at the end of the
// file, as a new note does, so the file grows by the note's length at most.
TEST_F(NoteWindowTest, ASavedWindowThatStartsPastTheEndIsPlacedAtTheEnd) {
  struct Case {
    int32_t start;
    int16_t length;
    std::vector<PcKey> moves;
  };
  const Case cases[] = {
      {100001, 6, {kLeft}},                 // Left reloads the window: zeros past the end
      {INT32_MAX - 50, 6, {kLeft}},         // as far as a window can start
      {12, 6, {kLeft}},                     // one byte beyond the end
      {11, 6, {kDown}},                     // just behind the end: no move needed
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.start);
    host_ = console::HeadlessHost{};
    Store({Entry("essen", 0, c.start, c.length), Entry("gehen")}, notes_);
    for (const PcKey k : c.moves) host_.Add(k);
    Keys({F(2)});
    Type("neu");
    Keys({kEnter, kEnter, CharKey('y')});
    EXPECT_FALSE(Run());
    const std::string notes = Notes();
    const auto stored = Stored();
    ASSERT_LE(notes.size(), notes_.size() + static_cast<std::size_t>(stored[0].NoteLength));
    EXPECT_EQ(stored[0].NoteStart, 11);
    EXPECT_EQ(notes.substr(0, 10), notes_);
    EXPECT_EQ(notes.substr(10, 3), "neu");
  }
}

}  // namespace
}  // namespace editor_test
