// A dump's note cells that differ from the notes file at their windows are
// the user's edits: placed over the entry's own window when they fit there,
// behind the end of the notes file otherwise; an unedited cell keeps its
// window exactly, and an entry sharing a window keeps its text.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "tools/model/import_builder.h"

namespace {

// 1-10 "past: went", 11-23 "perfect: gone", 24 a line feed.
const std::string kNotes = "past: wentperfect: gone\n";

struct Cell {
  std::string verb, start, length, note;
};

struct Window {
  int32_t start;
  int16_t length;
  bool operator==(const Window&) const = default;
};
void PrintTo(const Window& w, std::ostream* os) { *os << "(" << w.start << ", " << w.length << ")"; }

struct EditCase {
  const char* name;
  std::vector<Cell> rows;
  std::string notes;             // the notes file the import writes
  std::vector<Window> windows;   // each row's entry
  std::size_t edits;             // how many notes were taken as edits
};
void PrintTo(const EditCase& c, std::ostream* os) { *os << c.name; }

tools::ImportDocument Document(const std::vector<Cell>& rows, const std::string& notes) {
  tools::ImportDocument doc;
  doc.notes = notes;
  std::size_t line = 0;
  for (const auto& cell : rows) {
    tools::ImportRow row;
    row.line = ++line;
    row.verb = cell.verb;
    row.note_start = cell.start;
    row.note_length = cell.length;
    row.note = cell.note;
    doc.rows.push_back(row);
  }
  return doc;
}

class NoteEditTest : public ::testing::TestWithParam<EditCase> {};

TEST_P(NoteEditTest, PlacesTheEditAndKeepsEveryOtherWindow) {
  const EditCase& c = GetParam();
  tools::ImportDocument doc = Document(c.rows, kNotes);
  const tools::DataImage image = tools::BuildImage(doc);
  ASSERT_TRUE(doc.issues.empty()) << doc.issues.front().line << ": " << doc.issues.front().message;
  EXPECT_EQ(image.notes, c.notes);
  ASSERT_EQ(image.entries.size(), c.rows.size());
  for (std::size_t i = 0; i < c.rows.size(); ++i) {
    EXPECT_EQ((Window{image.entries[i].NoteStart, image.entries[i].NoteLength}), c.windows[i]) << "row " << i + 1;
    // Whatever the placement, each entry shows what its cell says (an
    // empty cell beside numbers takes the window as they give it).
    if (!c.rows[i].note.empty() || c.rows[i].start.empty()) {
      EXPECT_EQ(image.NoteOf(image.entries[i]), c.rows[i].note) << "row " << i + 1;
    }
  }
  EXPECT_EQ(doc.note_edits, c.edits);
}

INSTANTIATE_TEST_SUITE_P(
    Dump, NoteEditTest,
    ::testing::Values(
        EditCase{"unedited", {{"a", "1", "10", "past: went"}, {"b", "11", "13", "perfect: gone"}}, kNotes,
                 {{1, 10}, {11, 13}}, 0},
        EditCase{"same_length_in_place", {{"a", "1", "10", "PAST: WENT"}, {"b", "11", "13", "perfect: gone"}},
                 "PAST: WENTperfect: gone\n", {{1, 10}, {11, 13}}, 1},
        // The window shrinks to the text; the bytes it leaves stay.
        EditCase{"shorter_in_place", {{"a", "1", "10", "went"}, {"b", "11", "13", "perfect: gone"}},
                 "went: wentperfect: gone\n", {{1, 4}, {11, 13}}, 1},
        EditCase{"longer_appended", {{"a", "1", "10", "past tense: went"}, {"b", "11", "13", "perfect: gone"}},
                 kNotes + "past tense: went", {{25, 16}, {11, 13}}, 1},
        // An empty cell beside numbers takes the window as they give it;
        // with the numbers cleared too the entry has no note.
        EditCase{"emptied_numbers_kept", {{"a", "1", "10", ""}}, kNotes, {{1, 10}}, 0},
        EditCase{"emptied_numbers_cleared", {{"a", "", "", ""}, {"b", "11", "13", "perfect: gone"}}, kNotes,
                 {{0, 0}, {11, 13}}, 0},
        EditCase{"shared_window_edited_once",
                 {{"a", "1", "10", "PAST: WENT"}, {"b", "1", "10", "past: went"}},
                 kNotes + "PAST: WENT", {{25, 10}, {1, 10}}, 1},
        EditCase{"shared_window_edited_alike",
                 {{"a", "1", "10", "PAST: WENT"}, {"b", "1", "10", "PAST: WENT"}},
                 "PAST: WENTperfect: gone\n", {{1, 10}, {1, 10}}, 2},
        EditCase{"shared_window_edited_apart",
                 {{"a", "1", "10", "PAST: WENT"}, {"b", "1", "10", "past: WENT"}},
                 kNotes + "PAST: WENTpast: WENT", {{25, 10}, {35, 10}}, 2},
        // A window inside the edited one keeps its bytes: the edit moves.
        EditCase{"overlapping_window_kept", {{"a", "1", "10", "past: gone"}, {"d", "7", "4", "went"}},
                 kNotes + "past: gone", {{25, 10}, {7, 4}}, 1},
        // Only the bytes written must be the entry's own.
        EditCase{"shorter_beside_an_overlap", {{"a", "1", "10", "PAST"}, {"d", "7", "4", "went"}},
                 "PAST: wentperfect: gone\n", {{1, 4}, {7, 4}}, 1},
        // A window the editor does not load (it starts on the last byte)
        // shows nothing: its text is a new note, a blank behind one byte.
        EditCase{"unloaded_window_appended", {{"e", "24", "1", "x"}}, kNotes + "x ", {{25, 1}}, 1},
        EditCase{"negative_length_appended", {{"e", "3", "-2", "gone"}}, kNotes + "gone", {{25, 4}}, 1},
        // Not code page 437's to decide here: a control byte is a byte.
        EditCase{"control_bytes", {{"a", "1", "10", std::string("tab\there\0", 9)}},
                 std::string("tab\there\0tperfect: gone\n", 24), {{1, 9}}, 1}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

struct BadEdit {
  const char* name;
  std::vector<Cell> rows;
  std::size_t line;
  std::string field;
};
void PrintTo(const BadEdit& c, std::ostream* os) { *os << c.name; }

class NoteEditErrorTest : public ::testing::TestWithParam<BadEdit> {};

TEST_P(NoteEditErrorTest, NamesTheLine) {
  const BadEdit& c = GetParam();
  tools::ImportDocument doc = Document(c.rows, kNotes);
  tools::BuildImage(doc);
  ASSERT_EQ(doc.issues.size(), 1u);
  EXPECT_EQ(doc.issues[0].line, c.line);
  EXPECT_EQ(doc.issues[0].field, c.field);
}

// 20-24 "gone\n", then five bytes the file does not have (shown as zeros).
const std::string kPastTheEnd = std::string("gone\n") + std::string(5, '\0');

INSTANTIATE_TEST_SUITE_P(
    Dump, NoteEditErrorTest,
    ::testing::Values(BadEdit{"longer_than_a_window", {{"b", "11", "13", "ok"}, {"a", "1", "10", std::string(32768, 'x')}},
                              2, "note"},
                      // The appended edit would show in a window that runs
                      // past the end of the file: that entry's note would change.
                      BadEdit{"kept_window_past_the_end",
                              {{"f", "20", "10", kPastTheEnd}, {"a", "1", "10", "past tense: went"}}, 1, "notelength"}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

TEST(NoteEditTest, AKeptWindowPastTheEndMayStayWhenNothingIsAppended) {
  tools::ImportDocument doc = Document({{"f", "20", "10", kPastTheEnd}, {"a", "1", "10", "PAST: WENT"}}, kNotes);
  const tools::DataImage image = tools::BuildImage(doc);
  EXPECT_TRUE(doc.issues.empty());
  EXPECT_EQ(image.notes, "PAST: WENTperfect: gone\n");
  EXPECT_EQ(image.NoteOf(image.entries[0]), kPastTheEnd);
}

}  // namespace
