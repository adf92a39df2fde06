// The merged entries put back into two files: over ours' notes with new
// text added at the end, into a notes file git keeps whole, and over a verb
// list git keeps whole (the notes written in place under its windows).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/tools/tool_fixture.h"
#include "tools/model/entry_merge.h"
#include "tools/model/keyed_entries.h"
#include "tools/model/pair_layout.h"

namespace {

using tools::DataImage;
using tools::MergedEntry;
using tools_test::Entry;
using tools_test::Image;

MergedEntry Merged(const std::string& verb, const std::string& note, std::optional<editor::VerbRecord> ours = {},
                   std::optional<editor::VerbRecord> theirs = {}) {
  MergedEntry entry;
  entry.key = {editor::VerbRecord::FitField(verb, editor::VerbRecord::kVerbSize), 1};
  entry.flags = 4;
  entry.definition = editor::VerbRecord::FitField("", editor::VerbRecord::kDefinitionSize);
  entry.note = note;
  entry.ours = std::move(ours);
  entry.theirs = std::move(theirs);
  return entry;
}

std::vector<std::string> NotesShown(const DataImage& image) {
  std::vector<std::string> notes;
  for (const auto& entry : tools::KeyEntries(image)) notes.push_back(entry.note);
  return notes;
}

TEST(PairLayoutTest, KeepsOursWindowsAndAddsTheRestAtTheEnd) {
  const std::string ours_notes = "gingkam";
  const auto layout = tools::LayOutPair({Merged("a", "ging", Entry("a", 4, 1, 4)), Merged("b", "kam", Entry("b", 4, 9, 3)),
                                         Merged("c", "x"), Merged("d", "x"), Merged("e", "", Entry("e", 4, 7, 0))},
                                        ours_notes);
  // "kam" is in the file, but ours' window for b did not show it: added.
  EXPECT_EQ(layout.image.notes, "gingkamkamx ");  // a one-byte note needs a byte behind it
  EXPECT_EQ(layout.image.entries[0].NoteStart, 1);
  EXPECT_EQ(layout.image.entries[1].NoteStart, 8);
  EXPECT_EQ(layout.image.entries[2].NoteStart, layout.image.entries[3].NoteStart);  // the same text once
  EXPECT_EQ(layout.image.entries[4].NoteStart, 7);  // an empty window stays as it was
  EXPECT_EQ(NotesShown(layout.image), (std::vector<std::string>{"ging", "kam", "x", "x", ""}));
  EXPECT_TRUE(layout.misfits.empty());
}

TEST(PairLayoutTest, IntoAGivenNotesFileOrNamesTheMisfits) {
  const std::string notes = "xxgingkam\n";
  const auto layout = tools::LayOutIntoNotes(
      {Merged("a", "ging", Entry("a", 4, 1, 4), Entry("a", 4, 3, 4)), Merged("b", "kam"), Merged("c", "sah")}, notes);
  EXPECT_EQ(layout.image.notes, notes);
  EXPECT_EQ(layout.image.entries[0].NoteStart, 3);  // theirs' window shows it here
  EXPECT_EQ(layout.image.entries[1].NoteStart, 7);  // found in the file
  ASSERT_EQ(layout.misfits.size(), 1u);
  EXPECT_EQ(layout.misfits[0].verb.substr(0, 1), "c");
}

TEST(PairLayoutTest, OverAGivenListWritesTheNotesInPlace) {
  // Both sides edited notes in place: the list is the same on all sides.
  const DataImage list = Image({Entry("a", 4, 1, 4), Entry("b", 4, 5, 3), Entry("~z", 4, 1, 2)}, "");
  const auto layout = tools::LayOutOverList({Merged("a", "GING"), Merged("b", "kam")}, list, "gingKAM\n");
  EXPECT_TRUE(layout.misfits.empty());
  EXPECT_EQ(layout.image.notes, "GINGkam\n");
  EXPECT_EQ(layout.image.VerbListBytes(), list.VerbListBytes());

  // Two windows over the same bytes that must show different text, and an
  // entry the list does not hold: both named.
  const DataImage shared = Image({Entry("a", 4, 1, 3), Entry("b", 4, 1, 3)}, "");
  const auto clash = tools::LayOutOverList({Merged("a", "one"), Merged("b", "two"), Merged("c", "")}, shared, "abc\n");
  EXPECT_EQ(clash.misfits.size(), 2u);

  // A window far behind the end is not met by growing the file to it.
  const DataImage far = Image({Entry("a", 4, 2000000000, 3)}, "");
  const auto beyond = tools::LayOutOverList({Merged("a", "one")}, far, "abc\n");
  EXPECT_EQ(beyond.misfits.size(), 1u);
  EXPECT_EQ(beyond.image.notes, "abc\n");
}

}  // namespace
