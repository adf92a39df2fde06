// A note changed in the note cell of a dump (TSV, JSON, CSV) imports as
// the user's edit, counted in the summary line; an entry that shared its
// window keeps its text; a character code page 437 lacks is its line's error.
#include <gtest/gtest.h>

#include <string>

#include "tests/tools/tool_fixture.h"

namespace {

using testing_support::TempFolder;
using tools_test::Entry;
using tools_test::Image;
using tools_test::RunTool;

// "Prät. ging" (ä is byte 0x84) shared by gehen and kommen, then "sah".
tools::DataImage Dictionary() {
  return Image({Entry("gehen", 3, 1, 10, "to go"), Entry("kommen", 3, 1, 10, "to come"), Entry("sehen", 1, 11, 3, "to see")},
               "Pr\x84t. gingsah\n");
}

// The export with the first occurrence of `from` (the first entry's note
// cell: the rows come before the notes file) changed to `to`.
std::string EditedExport(const TempFolder& folder, const std::string& format, const std::string& from,
                         const std::string& to) {
  const auto exported = RunTool({"-C", folder.path(), "export", "--format=" + format, "--layout=dump"});
  EXPECT_EQ(exported.status, 0) << exported.err;
  std::string text = exported.out;
  const std::size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos);
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

class DumpNoteEditTest : public ::testing::TestWithParam<const char*> {};

TEST_P(DumpNoteEditTest, AChangedNoteCellIsTheEntrysNewNote) {
  const std::string format = GetParam();
  TempFolder folder;
  tools_test::WriteFiles(folder, Dictionary());
  folder.Write("in." + format, EditedExport(folder, format, "Prät. ging", "Präteritum: ging"));
  TempFolder copy;
  const auto imported = RunTool({"-C", copy.path(), "import", folder.File("in." + format)});
  ASSERT_EQ(imported.status, 0) << imported.err;
  EXPECT_EQ(imported.err, "verbtool: " + folder.File("in." + format) + ": 3 entries written, 1 note taken as an edit\n");
  const auto image = tools::DataImage::FromFiles(copy.Read(editor::kVerbListFile), copy.Read(editor::kNotesFile));
  ASSERT_EQ(image.entries.size(), 3u);
  // Longer than its window, which kommen shares: appended, as the editor
  // adds a new note; kommen and sehen keep theirs exactly.
  EXPECT_EQ(image.notes, "Pr\x84t. gingsah\nPr\x84teritum: ging");
  EXPECT_EQ(image.entries[0], Entry("gehen", 3, 15, 16, "to go"));
  EXPECT_EQ(image.entries[1], Dictionary().entries[1]);
  EXPECT_EQ(image.entries[2], Dictionary().entries[2]);
}

TEST_P(DumpNoteEditTest, AnUneditedDumpIsNoEditAndASameLengthEditStaysInPlace) {
  const std::string format = GetParam();
  TempFolder folder;
  tools::DataImage dictionary = Dictionary();
  tools_test::WriteFiles(folder, dictionary);
  folder.Write("same." + format, EditedExport(folder, format, "sah", "SAH"));
  TempFolder copy;
  const auto imported = RunTool({"-C", copy.path(), "import", folder.File("same." + format)});
  ASSERT_EQ(imported.status, 0) << imported.err;
  EXPECT_NE(imported.err.find("1 note taken as an edit"), std::string::npos) << imported.err;
  EXPECT_EQ(copy.Read(editor::kNotesFile), "Pr\x84t. gingSAH\n");
  EXPECT_EQ(copy.Read(editor::kVerbListFile), dictionary.VerbListBytes());

  // An export of the result imports as it is, with no edit counted.
  folder.Write("again." + format, EditedExport(copy, format, "SAH", "SAH"));
  TempFolder again;
  const auto reimported = RunTool({"-C", again.path(), "import", folder.File("again." + format)});
  EXPECT_EQ(reimported.err, "verbtool: " + folder.File("again." + format) + ": 3 entries written\n");
  EXPECT_EQ(again.Read(editor::kNotesFile), copy.Read(editor::kNotesFile));
  EXPECT_EQ(again.Read(editor::kVerbListFile), copy.Read(editor::kVerbListFile));
}

TEST_P(DumpNoteEditTest, ACharacterCodePage437LacksIsAnErrorOfItsLine) {
  const std::string format = GetParam();
  TempFolder folder;
  tools_test::WriteFiles(folder, Dictionary());
  folder.Write("in." + format, EditedExport(folder, format, "Prät. ging", "Prät. ging \xE2\x82\xAC"));
  TempFolder copy;
  const auto imported = RunTool({"-C", copy.path(), "import", folder.File("in." + format)});
  EXPECT_EQ(imported.status, 1);
  EXPECT_NE(imported.err.find(": note: "), std::string::npos) << imported.err;
  EXPECT_NE(imported.err.find("U+20AC"), std::string::npos) << imported.err;
  EXPECT_NE(imported.err.find("nothing written"), std::string::npos) << imported.err;
  EXPECT_FALSE(copy.Exists(editor::kNotesFile));
}

INSTANTIATE_TEST_SUITE_P(Formats, DumpNoteEditTest, ::testing::Values("tsv", "json", "csv"),
                         [](const auto& param_info) { return std::string(param_info.param); });

}  // namespace
