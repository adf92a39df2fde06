// F1, F2 and F3: the definition, the note and the verb lookup.
#include <filesystem>

#include "editor/data_files.h"
#include "editor_fixture.h"

namespace editor_test {
namespace {

// A false Run() here goes with a key script that ends while the editor is still open, so the tests
// can then look at the screen, the current entry and the stored files.
class TextCommandsTest : public EditorTest {};

// The first Enter closes the field, the second leaves the entry and brings up the save prompt, and
// y answers it. The stored definition is compared at its full 64-character width.
TEST_F(TextCommandsTest, F1TypesOverTheDefinitionAndSaves) {
  Store({Entry("gehen", 0, 0, 0, "to go"), Entry("laufen")});
  Keys({F(1)});
  Type("to walk");
  Keys({kEnter, kEnter, CharKey('y')});
  EXPECT_FALSE(Run());
  EXPECT_EQ(Stored()[0].Definition, editor::VerbRecord::FitField("to walk", 64));
}

// Nothing is typed, yet closing the field with Enter is enough for the prompt to appear when the
// entry is left.
TEST_F(TextCommandsTest, F1ThenEnterMarksTheEntryChanged) {
  Store({Entry("gehen", 0, 0, 0, "to go")});
  Keys({F(1), kEnter, kEnter});
  EXPECT_FALSE(Run());
  EXPECT_EQ(Row(22).substr(29, 22), "Save this entry? (Y/N)");
  EXPECT_EQ(Line(21), "DEFINITION: to go");
}

TEST_F(TextCommandsTest, F2EditsAnExistingNoteInPlace) {
  const std::string notes = "head:abcdefghijklmnopqrst:tail";
  // Positions count from 1: "head:" takes 1 to 5, so a window of 20 at 6 covers exactly the
  // letters a to t.
  Store({Entry("x", 0, 6, 20), Entry("y")}, notes);
  Keys({F(2)});
  Type(std::string(20, 'X'));  // typing into the last cell ends the edit
  EXPECT_FALSE(Run());
  EXPECT_EQ(editor_->current().note, std::string(20, 'X'));
  EXPECT_EQ(Line(10), "=" + std::string(20, 'X') + "+");
  EXPECT_EQ(Line(13), "");
}

// Only the first two cells are overtyped. The other 18 characters are kept and the window stays 20
// long, so ":tail" does not move.
TEST_F(TextCommandsTest, EditedNoteIsSavedAtItsWindow) {
  Store({Entry("x", 0, 6, 20), Entry("y")}, "head:abcdefghijklmnopqrst:tail");
  Keys({F(2)});
  Type("AB");
  Keys({kEnter, kEnter, CharKey('y')});
  EXPECT_FALSE(Run());
  EXPECT_EQ(Notes(), "head:ABcdefghijklmnopqrst:tail");
}

// The file holds 10 bytes, so the new note starts at 10 + 1 = 11.
TEST_F(TextCommandsTest, F2CreatesANoteAtTheEndOfTheNotesFile) {
  Store({Entry("x"), Entry("y")}, "0123456789");
  Keys({F(2)});
  Type("Hallo welt");
  Keys({kEnter, kEnter, CharKey('y')});
  EXPECT_FALSE(Run());
  EXPECT_EQ(Notes(), "0123456789Hallo welt");
  EXPECT_EQ(Stored()[0].NoteStart, 11);
  EXPECT_EQ(Stored()[0].NoteLength, 10);
}

// The start is recorded even for an empty note, while the file stays at 10 bytes.
TEST_F(TextCommandsTest, F2WithNothingTypedSetsAnEmptyWindowAndWritesNothing) {
  Store({Entry("x"), Entry("y")}, "0123456789");
  Keys({F(2), kEnter, kEnter, CharKey('y')});
  EXPECT_FALSE(Run());
  EXPECT_EQ(Notes(), "0123456789");
  EXPECT_EQ(Stored()[0].NoteStart, 11);
  EXPECT_EQ(Stored()[0].NoteLength, 0);
}

// A blank is written behind a single character, so the file grows from 10 to 12 bytes, but the
// stored length counts only the Z. Backspace returns to the saved entry.
TEST_F(TextCommandsTest, OneCharacterNoteAtTheEndStaysVisible) {
  Store({Entry("x"), Entry("y")}, "0123456789");
  Keys({F(2), CharKey('Z'), kEnter, kEnter, CharKey('y'), kBackspace});
  EXPECT_FALSE(Run());
  EXPECT_EQ(Notes(), "0123456789Z ");
  EXPECT_EQ(Stored()[0].NoteStart, 11);
  EXPECT_EQ(Stored()[0].NoteLength, 1);
  EXPECT_EQ(Line(10), "=Z+");  // shown again when the entry comes back
}

TEST_F(TextCommandsTest, NoteStoredAtTheLastPositionAddsNoBlankBeyondIt) {
  // A one-character note at the largest position ends the file exactly there:
  // there is no position left for the blank after it.
  Store({Entry("x")}, "");
  // StoreNote is called directly here, with no editor, so the record can name a start that does
  // not follow from the file's length.
  pc_ = std::make_unique<console::Pc>(host_, dir_.path());
  editor::DataFiles files(pc_->files());
  files.OpenVerbList();
  files.OpenNotes();
  editor::VerbRecord record = Entry("x", 0, INT32_MAX, 1);
  files.StoreNote(record, "z");
  EXPECT_EQ(files.NotesLength(), INT32_MAX);
  // The files are closed first because some platforms refuse to remove an open file.
  pc_->files().CloseAllFiles();
  std::filesystem::remove(dir_.File(editor::kNotesFile));  // a sparse 2 GiB file
}

// The length is taken after trimming: the two leading blanks are gone and "mit Dativ" counts 9. In
// an empty file the start is 1.
TEST_F(TextCommandsTest, NewNoteIsTrimmedAtBothEnds) {
  Store({Entry("x"), Entry("y")}, "");
  Keys({F(2), CharKey(' '), CharKey(' ')});
  Type("mit Dativ");
  Keys({kEnter});
  EXPECT_FALSE(Run());
  EXPECT_EQ(editor_->current().note, "mit Dativ");
  EXPECT_EQ(editor_->current().record.NoteStart, 1);
  EXPECT_EQ(editor_->current().record.NoteLength, 9);
}

TEST_F(TextCommandsTest, LongNoteKeepsItsTailAndLength) {
  // A window longer than the widest field: the field takes the first 255
  // characters and the rest stays as it was.
  std::string note;
  for (int i = 0; i < 300; ++i) note.push_back(static_cast<char>('a' + i % 26));
  // The "!" sits at position 301, just behind the window, and would show a write that ran over or
  // shifted the tail.
  Store({Entry("x", 0, 1, 300), Entry("y")}, note + "!");
  Keys({F(2), CharKey('Z'), kEnter, kEnter, CharKey('y')});
  EXPECT_FALSE(Run());
  std::string want = note;
  want[0] = 'Z';
  EXPECT_EQ(Notes(), want + "!");
}

// The first Enter gives the blank answer; the second moves on from alpha to beta without a prompt.
TEST_F(TextCommandsTest, F3WithABlankAnswerOnlyBlanksRow13) {
  Store({Entry("alpha"), Entry("beta")});
  Keys({F(3), CharKey(' '), kEnter, kEnter});
  EXPECT_FALSE(Run());
  EXPECT_EQ(Line(2).substr(0, 4), "beta");
  EXPECT_EQ(Line(13), "");
  EXPECT_EQ(Line(22), "");  // the entry was not marked changed
}

// The a key changes a flag, but the jump asks nothing and the stored flags stay 0.
TEST_F(TextCommandsTest, F3JumpsToAnExistingVerbDroppingUnsavedChanges) {
  Store({Entry("alpha"), Entry("beta"), Entry("delta"), Entry("gamma")});
  Keys({CharKey('a'), F(3)});
  Type("gamma");
  Keys({kEnter});
  EXPECT_FALSE(Run());
  EXPECT_EQ(editor_->entry_number(), 4);
  EXPECT_EQ(Line(2).substr(0, 5), "gamma");
  EXPECT_EQ(Stored()[0].Flags, 0);
  EXPECT_EQ(Line(22), "");
}

// A verb that is not found becomes entry 3, behind the existing two, with flags 4 and a blank
// definition.
TEST_F(TextCommandsTest, F3AppendsAMissingVerbWithoutTheExitPass) {
  Store({Entry("zeta"), Entry("alpha")});
  Keys({F(3)});
  Type("omega");
  Keys({kEnter});
  EXPECT_FALSE(Run());
  EXPECT_EQ(editor_->entry_number(), 3);
  EXPECT_EQ(Line(4).substr(56), "(C) Also a weak verb: +");
  EXPECT_EQ(Row(2).substr(28, 9), "Type:  4 ");
  // This second Run() continues the same session, and q alone ends it, with no save prompt to
  // answer.
  host_.Add(CharKey('q'));
  EXPECT_TRUE(Run());
  const auto stored = Stored();
  ASSERT_EQ(stored.size(), 3u);
  EXPECT_EQ(stored[0].Verb.substr(0, 4), "zeta");  // not sorted: nothing was saved
  EXPECT_EQ(stored[2].Verb, editor::VerbRecord::FitField("omega", 24));
  EXPECT_EQ(stored[2].Flags, 4);
  EXPECT_EQ(stored[2].Definition, std::string(64, ' '));
  EXPECT_FALSE(dir_.Exists("verblist.vrb.bak"));
}

}  // namespace
}  // namespace editor_test
