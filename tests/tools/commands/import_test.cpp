// Import of hand-written and broken files: the rules for notes, the errors
// that name line and field, and the files left alone when anything fails.
#include <dirent.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include <cerrno>
#include <initializer_list>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "console/host_files.h"
#include "tests/tools/tool_fixture.h"
#include "tools/commands/import_command.h"
#include "tools/model/data_folder.h"
#include "tools/model/tool_error.h"

namespace {

using testing_support::TempFolder;
using tools_test::Entry;
using tools_test::RunTool;

// Joins the fields with tabs. The address test is needed because an empty first field leaves the
// line empty: without it the second field would get no tab either, and {"", "gehen"} would lose a
// column. The order is entry, verb, letters, flags, notestart, notelength, note, definition.
std::string Row(std::initializer_list<std::string> fields) {
  std::string line;
  for (const auto& f : fields) line += (line.empty() && &f == fields.begin() ? "" : "\t") + f;
  return line + "\n";
}

// Lists every name but "." and "..", so hidden and temporary files count as well. The order is
// whatever readdir gives, which is why callers look only at the size. A folder that cannot be
// opened gives an empty list.
std::vector<std::string> FolderEntries(const TempFolder& folder) {
  std::vector<std::string> names;
  if (DIR* dir = ::opendir(folder.path().c_str())) {
    while (const dirent* e = ::readdir(dir)) {
      const std::string name = e->d_name;
      if (name != "." && name != "..") names.push_back(name);
    }
    ::closedir(dir);
  }
  return names;
}

// Reads the two files back from the disk, so the tests judge what was written and not what the
// command had in memory.
tools::DataImage Imported(const TempFolder& folder) {
  return tools::DataImage::FromFiles(folder.Read(editor::kVerbListFile), folder.Read(editor::kNotesFile));
}

TEST(ImportTest, HandWrittenRowsAppendShareAndOverlapNotes) {
  TempFolder folder;
  // "=" in the start column looks for the note's text in the notes there are already. "mit sein"
  // begins after the 8 bytes "Perfekt ", hence a window of 9 and 8. A start and length without a
  // note text are taken unchecked, even past the end of the notes, as 40 and 2 are here.
  const std::string tsv = "# a hand-written file\n\n" +
                          Row({"", "gehen", "ABDK", "", "", "", "Perfekt mit sein.", "to go"}) +
                          Row({"2", "kommen", "abdk", "", "=", "", "Perfekt mit sein.", "to come"}) +
                          Row({"", "laufen", "A", "", " = ", "8", "mit sein", "to run"}) +
                          Row({"", "sehen", "", "33", "", "", "", "to see"}) +
                          Row({"", "sollen", "  B  ", "16386", "1", "7", "Perfekt", ""}) +
                          Row({"", "tun", "", "", "40", "2", "", "to do"});
  folder.Write("in.tsv", tsv);
  const auto result = RunTool({"-C", folder.path(), "import", folder.File("in.tsv")});
  ASSERT_EQ(result.status, 0) << result.err;
  const auto image = Imported(folder);
  // Three rows show this text or a part of it by "=" or by number, yet it is stored once: only the
  // first row appends.
  EXPECT_EQ(image.notes, "Perfekt mit sein.");
  ASSERT_EQ(image.entries.size(), 6u);
  // K is the eleventh letter, bit 10, so ABDK is 1 + 2 + 8 + 1024. 16386 is 16384 + 2: the letter
  // B agrees with the number, and the bit without a letter survives.
  const auto expected = std::vector<editor::VerbRecord>{
      Entry("gehen", 1 | 2 | 8 | 1024, 1, 17, "to go"),
      Entry("kommen", 1 | 2 | 8 | 1024, 1, 17, "to come"),  // the same window
      Entry("laufen", 1, 9, 8, "to run"),                    // a window inside it
      Entry("sehen", 33, 0, 0, "to see"),
      Entry("sollen", 16386, 1, 7, ""),  // bit 14 from the number, B from both
      Entry("tun", 0, 40, 2, "to do"),   // numbers as given, no note to check
  };
  for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(image.entries[i], expected[i]) << "entry " << i + 1;
}

TEST(ImportTest, TakesWindowsLineEndsAndAByteOrderMark) {
  TempFolder folder;
  // The definition ends in an escaped backslash right before the CR, so the line end has to go
  // without touching the escape. In the notes \x20 stands for a blank, which must survive at the
  // end of the line.
  folder.Write("in.tsv",
               "\xEF\xBB\xBF# comment\r\n"
               "\tgr\xC3\xBC\xC3\x9F" "en\tB\t\t\t\t\tx\\\\\r\n"
               "@notes\tab\\x20\r\n");
  const auto result = RunTool({"-C", folder.path(), "import", folder.File("in.tsv")});
  ASSERT_EQ(result.status, 0) << result.err;
  const auto image = Imported(folder);
  ASSERT_EQ(image.entries.size(), 1u);
  // ü and ß are stored as their code page 437 bytes, 0x81 and 0xE1.
  EXPECT_EQ(image.entries[0], Entry("gr\x81\xE1" "en", 2, 0, 0, "x\\"));
  EXPECT_EQ(image.notes, "ab ");
}

TEST(ImportTest, AOneCharacterNoteAtTheEndIsFollowedByABlankSoTheEditorLoadsIt) {
  TempFolder folder;
  folder.Write("in.tsv", Row({"", "a", "", "", "", "", "long note", ""}) + Row({"", "b", "", "", "", "", "x", ""}));
  const auto result = RunTool({"-C", folder.path(), "import", folder.File("in.tsv")});
  ASSERT_EQ(result.status, 0) << result.err;
  const auto image = Imported(folder);
  // "long note" takes bytes 1 to 9 and "x" byte 10. The blank behind it belongs to no window, as
  // the next check shows: the note read back is still "x" alone.
  EXPECT_EQ(image.notes, "long notex ");
  EXPECT_EQ(image.NoteOf(image.entries[1]), "x");
}

// One refused input. The name becomes part of the test's name, so it may hold only letters, digits
// and underscores, and must be unique within its suite.
struct BadInput {
  const char* name;
  std::string text;
  std::string where;  // "LINE: FIELD:" as the message gives it
};

// GoogleTest finds this overload by its argument's type and prints the name alone, instead of the
// whole input with its control bytes.
void PrintTo(const BadInput& bad, std::ostream* os) { *os << bad.name; }

class ImportErrorTest : public ::testing::TestWithParam<BadInput> {};

// The file's name, the line and the field must stand together, as in "in:2: verb:". Bad content
// has status 1, while files that cannot be read or written have 2.
TEST_P(ImportErrorTest, NamesLineAndFieldAndWritesNothing) {
  const BadInput& bad = GetParam();
  TempFolder folder;
  folder.Write("in", bad.text);
  const auto result = RunTool({"-C", folder.path(), "import", folder.File("in")});
  EXPECT_EQ(result.status, 1);
  EXPECT_NE(result.err.find(folder.File("in") + ":" + bad.where), std::string::npos) << result.err;
  EXPECT_NE(result.err.find("nothing written"), std::string::npos) << result.err;
  EXPECT_TRUE(result.out.empty());
  // Neither file may exist, though most inputs hold a good row before the bad one: the whole input
  // is checked before anything is put in place.
  EXPECT_FALSE(folder.Exists(editor::kVerbListFile));
  EXPECT_FALSE(folder.Exists(editor::kNotesFile));
  EXPECT_EQ(result.err.find('\x1B'), std::string::npos);
  // These two bytes are U+009B in UTF-8, the one-character form of ESC [, which some terminals
  // obey as well.
  EXPECT_EQ(result.err.find("\xC2\x9B"), std::string::npos);
}

const std::string kGood = Row({"", "gehen", "AB", "", "", "", "Perfekt mit sein.", "to go"});

// Several values lie just past a limit: 25 bytes of verb, flags of 65536, a start of 2147483648.
// In note_edit_shown_past_the_end the window is bytes 10 to 29 of a 17-byte file: "it sein." fills
// 10 to 17 and twelve zeros stand for the missing bytes. The next row makes the note at the front
// longer, and the window past the end is then refused.
INSTANTIATE_TEST_SUITE_P(
    Tsv, ImportErrorTest,
    ::testing::Values(
        BadInput{"field_count", kGood + "gehen\tAB\n", "2: 8 tab-separated fields expected, found 2"},
        BadInput{"long_verb", kGood + Row({"", std::string(25, 'v'), "", "", "", "", "", ""}), "2: verb:"},
        BadInput{"long_definition", kGood + Row({"", "v", "", "", "", "", "", std::string(65, 'd')}),
                 "2: definition:"},
        BadInput{"letter", kGood + Row({"", "v", "AZ", "", "", "", "", ""}), "2: letters:"},
        BadInput{"flags_text", kGood + Row({"", "v", "", "abc", "", "", "", ""}), "2: flags:"},
        BadInput{"flags_range", kGood + Row({"", "v", "", "65536", "", "", "", ""}), "2: flags:"},
        BadInput{"flags_mismatch", kGood + Row({"", "v", "A", "2", "", "", "", ""}), "2: letters:"},
        BadInput{"start_text", kGood + Row({"", "v", "", "", "x", "3", "", ""}), "2: notestart:"},
        BadInput{"start_range", kGood + Row({"", "v", "", "", "2147483648", "3", "", ""}), "2: notestart:"},
        BadInput{"length_range", kGood + Row({"", "v", "", "", "1", "40000", "", ""}), "2: notelength:"},
        BadInput{"length_missing", kGood + Row({"", "v", "", "", "1", "", "", ""}), "2: notelength:"},
        BadInput{"start_missing", kGood + Row({"", "v", "", "", "", "3", "", ""}), "2: notestart:"},
        BadInput{"share_not_found", kGood + Row({"", "v", "", "", "=", "", "haben", ""}), "2: note:"},
        BadInput{"share_without_text", kGood + Row({"", "v", "", "", "=", "", "", ""}), "2: note:"},
        BadInput{"share_length", kGood + Row({"", "v", "", "", "=", "5", "Perfekt", ""}), "2: notelength:"},
        // A note that differs from its window is an edit (note_edits_test),
        // unless it cannot be one.
        BadInput{"note_edit_too_long", kGood + Row({"", "v", "", "", "1", "7", std::string(32768, 'p'), ""}),
                 "2: note:"},
        BadInput{"note_edit_shown_past_the_end",
                 kGood + Row({"", "v", "", "", "10", "20", std::string("it sein.") + R"(\0\0\0\0\0\0\0\0\0\0\0\0)", ""}) +
                     Row({"", "w", "", "", "1", "7", "Perfekt und mehr", ""}),
                 "2: notelength:"},
        BadInput{"escape", kGood + Row({"", "v\\q", "", "", "", "", "", ""}), "2: verb:"},
        BadInput{"entry_number", Row({"7", "v", "", "", "", "", "", ""}), "1: entry:"},
        BadInput{"utf8", kGood + Row({"", "v", "", "", "", "", "", "\xC3("}), "2: definition:"},
        BadInput{"no_byte", kGood + Row({"", "v", "", "", "", "", "\xE2\x82\xAC", ""}), "2: note:"},
        BadInput{"section", kGood + "@foo\tbar\n", "2: unknown section"},
        BadInput{"tail_size", kGood + "@tail\t" + std::string(96, 't') + "\n", "2: tail:"},
        BadInput{"second_tail", kGood + "@tail\tt\n@tail\tt\n", "3: tail:"},
        BadInput{"notes_escape", kGood + "@notes\t\\x1\n", "2: notes:"}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

INSTANTIATE_TEST_SUITE_P(
    Json, ImportErrorTest,
    ::testing::Values(
        BadInput{"not_closed", "{\n  \"entries\": [\n", "3: not valid JSON"},
        BadInput{"top_array", "[1]\n", "1: an entry object expected"},
        BadInput{"unknown_member", "{\n\"entries\": [],\n\"extra\": 1}\n", "3: unknown member"},
        BadInput{"verb_type", "{\"entries\": [\n{\"verb\": 5}]}\n", "2: verb: a string expected"},
        BadInput{"flags_text", "{\"entries\": [{\"verb\": \"a\"},\n{\"flags\": \"x\"}]}\n", "2: flags:"},
        BadInput{"flags_fraction", "{\"entries\": [\n{\"flags\": 1.5}]}\n", "2: flags:"},
        BadInput{"twice", "{\"entries\": [\n{\"verb\": \"a\",\n \"verb\": \"b\"}]}\n", "3: not valid JSON: member"},
        BadInput{"format", "{\"format\": \"other 2\", \"entries\": []}\n", "1: format:"},
        BadInput{"deep", std::string(200, '[') + std::string(200, ']'), "1: not valid JSON: nested"},
        BadInput{"control", "{\"entries\": [{\"verb\": \"a\tb\"}]}\n", "1: not valid JSON: syntax error while parsing value - invalid string: control character U+0009"},
        BadInput{"surrogate", "{\"entries\": [{\"verb\": \"\\ud800\"}]}\n", "1: not valid JSON: syntax error while parsing value - invalid string: surrogate U+D800"},
        BadInput{"no_byte", "{\"entries\": [\n{\"note\": \"\\u20ac\"}]}\n", "2: note: character U+20AC"},
        BadInput{"share", "{\"entries\": [\n{\"notestart\": \"=\", \"note\": \"x\"}]}\n", "2: note:"},
        // Lines of values and faults further down, and a number whose end is
        // seen only on the next line.
        BadInput{"number_at_line_end", "{\"entries\":\n5\n}\n", "2: entries: an array expected"},
        BadInput{"number_at_the_end", "{\"entries\":\n5}", "2: entries: an array expected"},
        BadInput{"row_line", "{\"entries\": [\n{\"flags\":\n1.5\n}]}\n", "2: flags:"},
        BadInput{"fault_on_line_4", "{\n\"entries\": [\n{\"verb\": \"a\"},\n{\"verb\": tru}]}\n", "4: not valid JSON"},
        BadInput{"bad_utf8_line_3", "{\n\"entries\": [\n{\"verb\": \"\xC3(\"}]}\n", "3: not valid JSON"},
        BadInput{"text_after", "{\"entries\": []}\n\nx", "3: not valid JSON"},
        BadInput{"deep_on_line_2", "{\"entries\":\n" + std::string(100, '['), "2: not valid JSON: nested"},
        // The text read is quoted: no raw escape or C1 control reaches the terminal.
        BadInput{"hostile_last_read", "{\"entries\": \x1B[2J\xC2\x9B}", "1: not valid JSON: syntax error"}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

TEST(ImportTest, JsonTakesNullsNumbersAndControlsAsBytes) {
  TempFolder folder;
  folder.Write("in.json",
               "{\"entries\": [{\"verb\": \"a\\u0000\\u001b\", \"letters\": null, \"flags\": -1,"
               " \"notestart\": \"1\", \"notelength\": 2, \"note\": \"n\\u0000\", \"definition\": \"\\\\\"}],"
               " \"notes\": [\"n\\u0000\", \"\\t\"]}");
  const auto result = RunTool({"-C", folder.path(), "import", folder.File("in.json")});
  ASSERT_EQ(result.status, 0) << result.err;
  const auto image = Imported(folder);
  // The pieces of the "notes" array are joined with nothing between them. The length is given
  // because a literal with a zero byte would otherwise end there.
  EXPECT_EQ(image.notes, std::string("n\0\t", 3));
  ASSERT_EQ(image.entries.size(), 1u);
  // Flags of -1 set all sixteen bits, those without a letter too.
  editor::VerbRecord expected = Entry(std::string("a\0\x1B", 3), -1, 1, 2, "\\");
  EXPECT_EQ(image.entries[0], expected);
}

TEST(ImportTest, ExistingDataFilesAreReplacedOnlyWithForce) {
  // Either file alone is enough to make the import refuse, so each is tried with the other one
  // missing.
  for (const char* existing : {editor::kVerbListFile, editor::kNotesFile}) {
    SCOPED_TRACE(existing);
    TempFolder folder;
    folder.Write("in.tsv", kGood);
    folder.Write(existing, "old");
    ::chmod(folder.File(existing).c_str(), 0640);

    const auto refused = RunTool({"-C", folder.path(), "import", folder.File("in.tsv")});
    EXPECT_EQ(refused.status, 2);
    EXPECT_NE(refused.err.find("--force"), std::string::npos) << refused.err;
    EXPECT_EQ(folder.Read(existing), "old");
    // The refusal comes before any temporary file or backup is made.
    EXPECT_EQ(FolderEntries(folder).size(), 2u) << "only in.tsv and the old file";

    const auto forced = RunTool({"-C", folder.path(), "import", "--force", folder.File("in.tsv")});
    ASSERT_EQ(forced.status, 0) << forced.err;
    const auto image = Imported(folder);
    ASSERT_EQ(image.entries.size(), 1u);
    // The blank after the name is the padding of the fixed-width verb field.
    EXPECT_EQ(image.entries[0].Verb.substr(0, 6), "gehen ");
    EXPECT_EQ(image.notes, "Perfekt mit sein.");
    struct stat st {};
    ASSERT_EQ(::stat(folder.File(existing).c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u) << "the replaced file keeps its mode";
    // Only the file that was there gets a backup. Its partner is new, which explains the count of
    // four below.
    EXPECT_EQ(folder.Read(std::string(existing) + ".bak"), "old");
    EXPECT_EQ(FolderEntries(folder).size(), 4u) << "the input, the pair and one backup: no temporary file stays";
  }
}

TEST(ImportTest, ADirectoryInPlaceOfADataFileIsNotReplaced) {
  TempFolder folder;
  folder.Write("in.tsv", kGood);
  // A directory cannot be replaced by a file, so --force does not help here. The verb list must
  // stay absent as well, or the folder would hold half a pair.
  ASSERT_EQ(::mkdir(folder.File(editor::kNotesFile).c_str(), 0755), 0);
  const auto result = RunTool({"-C", folder.path(), "import", "--force", folder.File("in.tsv")});
  EXPECT_EQ(result.status, 2);
  EXPECT_NE(result.err.find(std::string(editor::kNotesFile) + ": Is a directory"), std::string::npos) << result.err;
  EXPECT_FALSE(folder.Exists(editor::kVerbListFile));
}

TEST(ImportTest, UnreadableInputIsAnError) {
  TempFolder folder;
  const auto missing = RunTool({"-C", folder.path(), "import", folder.File("none.tsv")});
  EXPECT_EQ(missing.status, 2);
  EXPECT_NE(missing.err.find("none.tsv"), std::string::npos);
  // A directory given as the input must fail when it is read, and not pass as an empty file.
  const auto directory = RunTool({"-C", folder.path(), "import", folder.path()});
  EXPECT_EQ(directory.status, 2);
  EXPECT_FALSE(folder.Exists(editor::kVerbListFile));
  // A folder that is missing is made only once the input has been read.
  const auto no_input = RunTool({"-C", folder.File("none"), "import", folder.File("none.tsv")});
  EXPECT_EQ(no_input.status, 2);
  EXPECT_FALSE(folder.Exists("none"));
}

TEST(ImportTest, TheFolderToFillIsMadeWhenMissing) {
  TempFolder folder;
  // "-" reads the input from standard input, which is RunTool's second argument. Both levels of
  // "new/dict" are missing and both are made.
  const auto made = RunTool({"-C", folder.File("new/dict"), "import", "-"}, kGood);
  ASSERT_EQ(made.status, 0) << made.err;
  EXPECT_TRUE(folder.Exists("new/dict/" + std::string(editor::kVerbListFile)));
  EXPECT_EQ(folder.Read("new/dict/" + std::string(editor::kNotesFile)), "Perfekt mit sein.");

  const auto bad = RunTool({"-C", folder.File("other"), "import", "-"}, "not\ta dictionary\n");
  EXPECT_NE(bad.status, 0);
  EXPECT_FALSE(folder.Exists("other")) << "a refused input makes no folder";

  folder.Write("file", "x");
  // "file" is a regular file, so no folder can be made below it. The message must name the path
  // asked for together with the system's reason.
  const auto blocked = RunTool({"-C", folder.File("file/dict"), "import", "-"}, kGood);
  EXPECT_EQ(blocked.status, 2);
  EXPECT_NE(blocked.err.find(folder.File("file/dict") + ": Not a directory"), std::string::npos) << blocked.err;
}

// A failure before the notes file is in place leaves neither data file, nor
// the journal, nor a temporary file behind (after that the journal stays for
// the next writer: writer_faults_test.cpp).
TEST(ImportTest, AFailedWriteLeavesNothingBehind) {
  // The fault hits the nth call of one kind of operation, counted from 1. The error is an errno
  // value, or kShortWrite for a write that takes only a part of the bytes.
  struct Fault {
    console::FileOp op;
    int nth;
    int error;
  };
  const Fault faults[] = {
      {console::FileOp::kOpen, 1, EACCES},       {console::FileOp::kOpen, 2, ENOSPC},
      {console::FileOp::kWrite, 1, ENOSPC},      {console::FileOp::kWrite, 2, console::kShortWrite},
      {console::FileOp::kSync, 2, EIO},
  };
  auto image = tools_test::Image({Entry("gehen", 6, 1, 4, "to go")}, "note");
  for (const auto& fault : faults) {
    // Packs the operation and the call into one number: the last two digits are the call, so a
    // trace ending in 02 means the second one.
    SCOPED_TRACE(static_cast<int>(fault.op) * 100 + fault.nth);
    TempFolder folder;
    console::HostFiles files(folder.path());
    files.InjectFault(fault.op, fault.nth, fault.error);
    // The folder works through the same HostFiles object that holds the fault. With an object of
    // its own the fault would not be reached.
    tools::DataFolder data(files, folder.path());
    std::ostringstream err;
    EXPECT_THROW(tools::ImportInto(files, data, image, false, err), tools::ToolError);
    // Proves that the planned call took place. Without this a fault that is never reached could
    // hide behind an error from elsewhere.
    EXPECT_EQ(files.FaultsFired(), 1);
    EXPECT_TRUE(FolderEntries(folder).empty());
  }
}

TEST(ImportTest, AFailedReplaceKeepsTheOldFiles) {
  TempFolder folder;
  folder.Write(editor::kVerbListFile, "old list");
  folder.Write(editor::kNotesFile, "old notes");
  console::HostFiles files(folder.path());
  // The second write fails, at a moment when the first has already succeeded, so a new file may
  // exist beside the old ones.
  files.InjectFault(console::FileOp::kWrite, 2, ENOSPC);
  tools::DataFolder data(files, folder.path());
  std::ostringstream err;
  EXPECT_THROW(tools::ImportInto(files, data, tools_test::Image({Entry("gehen")}, "new"), true, err), tools::ToolError);
  EXPECT_EQ(folder.Read(editor::kVerbListFile), "old list");
  EXPECT_EQ(folder.Read(editor::kNotesFile), "old notes");
  // Just the two old files: the failed run leaves no backup, journal or temporary file.
  EXPECT_EQ(FolderEntries(folder).size(), 2u);
}

}  // namespace

// Exports written by the first version of verbtool (its own JSON writer)
// import to the same data files.
TEST(ImportTest, ExportsOfTheFirstVersionStillImport) {
  const std::string data = std::string(VERBED_SOURCE_DIR) + "/tests/tools/data/";
  TempFolder from_tsv;
  // The sample in TSV form is the yardstick: the JSON export of the same dictionary must give the
  // same two files, byte for byte.
  ASSERT_EQ(RunTool({"-C", from_tsv.path(), "import", std::string(VERBED_SOURCE_DIR) + "/examples/sample.tsv"}).status, 0);
  TempFolder from_json;
  const auto sample = RunTool({"-C", from_json.path(), "import", data + "sample-export-0.1.json"});
  ASSERT_EQ(sample.status, 0) << sample.err;
  EXPECT_EQ(from_json.Read(editor::kVerbListFile), from_tsv.Read(editor::kVerbListFile));
  EXPECT_EQ(from_json.Read(editor::kNotesFile), from_tsv.Read(editor::kNotesFile));

  TempFolder escapes;
  const auto every = RunTool({"-C", escapes.path(), "import", data + "every-escape-export-0.1.json"});
  ASSERT_EQ(every.status, 0) << every.err;
  TempFolder expected;  // the files that export was made from
  // Opened in binary mode, so that no line end is translated and the comparison below is one of
  // exact bytes.
  const auto read = [&](const std::string& name) {
    std::ifstream in(data + name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  };
  EXPECT_EQ(escapes.Read(editor::kVerbListFile), read("every-escape.verblist"));
  EXPECT_EQ(escapes.Read(editor::kNotesFile), read("every-escape.notes"));
}
