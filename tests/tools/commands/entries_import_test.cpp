// Import of the entries layout on the command line: the summary line, find's
// listing taken back, and --update, which changes only what its file names.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/tools/tool_fixture.h"
#include "tools/model/data_image.h"
#include "tools/model/unpadded_field.h"

namespace {

using testing_support::TempFolder;
using tools_test::Entry;
using tools_test::Image;
using tools_test::RunTool;

// Built once and shared, so tests must write it to a folder of their own and change only the copy.
// "gehen" shows bytes 1 to 10 of the notes, "sehen" the nine from 11 on, and "laufen" has no note.
// The flags of "sehen" are 0x4006, which holds bit 14 besides its letters.
const tools::DataImage& Dictionary() {
  static const tools::DataImage image = Image({Entry("gehen", 1, 1, 10, "to go"), Entry("laufen", 0, 0, 0, "to run"),
                                               Entry("sehen", 0x4006, 11, 9, "to see")},
                                              "Pr\x84t. gingPr\x84t. sah");
  return image;
}

TEST(EntriesImportTest, EveryImportSaysWhatItWroteAndWhereTheOldPairWent) {
  TempFolder folder;
  folder.Write("in.tsv", "verb\tdefinition\ngehen\tto go\nsehen\tto see\ngehen\tgo\n");
  // The folder "d" does not exist yet. import makes it, and as there is no old pair, the summary
  // says nothing about a backup.
  const auto fresh = RunTool({"-C", folder.File("d"), "import", folder.File("in.tsv")});
  ASSERT_EQ(fresh.status, 0) << fresh.err;
  const std::string at = "verbtool: " + folder.File("in.tsv");
  EXPECT_EQ(fresh.err, at + ":4: verb: warning: \"gehen\" given 2 times (lines 2, 4); each is imported\n" + at +
                           ": 3 entries written, 1 warning\n");
  // The header decides the format: the file is read as plain tsv, so an option meant for another
  // format is refused with status 2 and not ignored.
  const auto pos = RunTool({"-C", folder.File("d"), "import", "--force", "--pos", "Verb", folder.File("in.tsv")});
  EXPECT_EQ(pos.status, 2);
  EXPECT_NE(pos.err.find("read as tsv, which takes no --pos"), std::string::npos) << pos.err;
  // Now a pair exists, so --force is needed and the summary names both backups. The input from "-"
  // appears as "(standard input)" in place of a path.
  const auto again = RunTool({"-C", folder.File("d"), "import", "--force", "-"}, "verb\nkommen\n");
  ASSERT_EQ(again.status, 0) << again.err;
  EXPECT_EQ(again.err, "verbtool: (standard input): 1 entry written, 0 warnings; the old pair kept as " +
                           folder.File("d/verblist.vrb.bak") + " and " + folder.File("d/Verbnote.vrb.bak") + "\n");
}

TEST(EntriesImportTest, FindsListingImportsAsTheEntriesItShows) {
  TempFolder from, to;
  tools_test::WriteFiles(from, Dictionary());
  for (const char* format : {"csv", "tsv"}) {
    SCOPED_TRACE(format);
    // The pattern matches all three verbs. That is why an export of the whole target folder can be
    // compared with the listing below.
    const auto found = RunTool({"-C", from.path(), "find", "--verb", "en$", "--format", format});
    ASSERT_EQ(found.status, 0) << found.err;
    // The second round replaces the pair that the first one imported, so the folder holds nothing
    // of the csv round when tsv is compared.
    const auto imported = RunTool({"-C", to.path(), "import", "--force", "-"}, found.out);
    ASSERT_EQ(imported.status, 0) << imported.err;
    EXPECT_EQ(RunTool({"-C", to.path(), "export", "--format", format, "--layout", "entries"}).out, found.out);
  }
}

TEST(EntriesImportTest, UpdateChangesOnlyWhatItsFileNames) {
  struct Case {
    const char* name;
    std::string file;
    int status;
    std::string summary;  // or the start of the error
    // Empty for a failing case, and for a successful one in which the list must stay as it was,
    // byte for byte.
    std::vector<std::string> entries;  // verb|flags|definition|note after it
  };
  // A column that is missing leaves its field alone, while an empty cell clears it. Letters
  // replace only the letter bits: "sehen" with A goes from 0x4006 to 0x4001, which is 16385. The
  // UTF-8 bytes C3 A4 are stored as the single byte 84. Bad data gives status 1 and a layout that
  // --update does not take gives 2.
  const std::vector<Case> cases = {
      {"a note changed, a definition left", "verb,note\r\nlaufen,Pr\xC3\xA4t. lief\r\n", 0,
       "1 changed, 0 added, 2 left",
       {"gehen|1|to go|Pr\x84t. ging", "laufen|0|to run|Pr\x84t. lief", "sehen|16390|to see|Pr\x84t. sah"}},
      {"letters set, bit 14 kept; a note cleared", "verb\tflags\tnote\nsehen\tA\t\n", 0, "1 changed, 0 added, 2 left",
       {"gehen|1|to go|Pr\x84t. ging", "laufen|0|to run|", "sehen|16385|to see|"}},
      {"new verbs sorted in, sharing a note", "verb,definition,note\nabgehen,to leave,ab\nzugehen,,ab\ngehen,to go,\n", 0,
       "1 changed, 2 added, 2 left",
       {"abgehen|0|to leave|ab", "gehen|1|to go|", "laufen|0|to run|", "sehen|16390|to see|Pr\x84t. sah",
        "zugehen|0||ab"}},
      {"nothing differs", "verb,definition\ngehen,to go\n", 0, "0 changed, 0 added, 3 left", {}},
      {"a verb twice", "verb,definition\ngehen,a\ngehen,b\n", 1, ":3: verb: \"gehen\" given again (first on line 2)", {}},
      {"a definition too long", "verb,definition\ngehen," + std::string(65, 'x') + "\n", 1,
       ":2: definition: longer than 64", {}},
      {"the dump", "#entry\tverb\n1\tgehen\t\t\t\t\t\t\n", 2, "read as tsv dump; --update takes the entries layout", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder folder;
    tools_test::WriteFiles(folder, Dictionary());
    const std::string list = folder.Read(editor::kVerbListFile), notes = folder.Read(editor::kNotesFile);
    folder.Write("up.txt", c.file);
    const auto result = RunTool({"-C", folder.path(), "import", "--update", folder.File("up.txt")});
    EXPECT_EQ(result.status, c.status) << result.err;
    EXPECT_NE(result.err.find(c.summary), std::string::npos) << result.err;
    // A rejected file must leave no trace, and a backup would already be one: it could replace an
    // older backup that the user still needs.
    if (c.status != 0) {
      EXPECT_EQ(folder.Read(editor::kVerbListFile), list);
      EXPECT_FALSE(folder.Exists("verblist.vrb.bak"));
      continue;
    }
    // Holds for the case without differences too: a successful update keeps the old pair even when
    // it changes no entry.
    EXPECT_NE(result.err.find("; the old pair kept as " + folder.File("verblist.vrb.bak")), std::string::npos);
    EXPECT_EQ(folder.Read("verblist.vrb.bak"), list);
    EXPECT_EQ(folder.Read("Verbnote.vrb.bak"), notes);
    const auto image = tools::DataImage::FromFiles(folder.Read(editor::kVerbListFile), folder.Read(editor::kNotesFile));
    // The old notes stay where they were; new ones only follow them.
    EXPECT_EQ(image.notes.substr(0, notes.size()), notes);
    std::vector<std::string> got;
    // Flags is printed as unsigned, so a set top bit would not turn the number negative.
    for (const auto& record : image.entries)
      got.push_back(std::string(tools::Unpadded(record.Verb)) + "|" + std::to_string(static_cast<uint16_t>(record.Flags)) +
                    "|" + std::string(tools::Unpadded(record.Definition)) + "|" + image.NoteOf(record));
    if (c.entries.empty()) {
      EXPECT_EQ(folder.Read(editor::kVerbListFile), list);
    } else {
      EXPECT_EQ(got, c.entries);
    }
    // Every entry untouched keeps its record byte for byte.
    const auto old = tools::DataImage::FromFiles(list, notes);
    // An entry counts as untouched when its verb appears nowhere in the update file. Its record is
    // searched for in the whole new list, because added verbs shift positions: "abgehen" moves
    // "gehen" from first to second place.
    for (const auto& record : old.entries)
      if (c.file.find(std::string(tools::Unpadded(record.Verb))) == std::string::npos) {
        bool kept = false;
        for (const auto& now : image.entries) kept |= now.Encode() == record.Encode();
        EXPECT_TRUE(kept) << record.Verb;
      }
    // The updated pair must also pass the tool's own check without a finding.
    EXPECT_EQ(RunTool({"-C", folder.path(), "check"}).status, 0) << RunTool({"-C", folder.path(), "check"}).out;
  }
}

}  // namespace

// A window that already reaches past the end of the notes file would show
// whatever --update appends there: a new note is refused, naming that
// entry; an update that appends nothing still goes through.
TEST(EntriesImportTest, UpdateAppendsNoNoteWhereAWindowReachesPastTheEnd) {
  // The notes have four bytes and the window of "sehen" asks for nine from byte 3 on, so it shows
  // "ng" and then runs past the end. With "lief" appended it would show "nglief".
  const tools::DataImage image =
      Image({Entry("gehen", 0, 1, 4, "to go"), Entry("sehen", 0, 3, 9, "to see")}, "ging");
  struct Case {
    const char* file;
    int status;
    const char* message;
  };
  // The first file needs new text at the end of the notes and is refused. The second changes only
  // a definition, so the long window does not matter.
  for (const Case& c : {Case{"verb,note\nlaufen,lief\n", 1, ":2: note: the note would go behind the end"},
                        Case{"verb,definition\ngehen,go\n", 0, "1 changed, 0 added, 1 left"}}) {
    SCOPED_TRACE(c.file);
    TempFolder folder;
    tools_test::WriteFiles(folder, image);
    const std::string list = folder.Read(editor::kVerbListFile);
    folder.Write("up.csv", c.file);
    const auto result = RunTool({"-C", folder.path(), "import", "--update", folder.File("up.csv")});
    EXPECT_EQ(result.status, c.status) << result.err;
    EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
    if (c.status != 0) {
      // The entry named is the one whose window is in the way, not "laufen", whose note was to be
      // added.
      EXPECT_NE(result.err.find("\"sehen\""), std::string::npos) << result.err;
      EXPECT_EQ(folder.Read(editor::kVerbListFile), list);
      EXPECT_EQ(folder.Read(editor::kNotesFile), "ging");
    }
  }
}
