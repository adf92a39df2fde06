// `verbtool import` of a lexicon program's LIFT file and of MDF: every
// entry either in the dictionary or named on stderr, the summary, and the
// options that belong to these formats alone.
#include <gtest/gtest.h>

#include <string>

#include "tests/tools/tool_fixture.h"

namespace {

using testing_support::TempFolder;
using tools_test::RunTool;

// The tool repeats the path in its messages as it was given, so the expected texts below are built
// from this same string.
const std::string kLexicon = std::string(VERBED_SOURCE_DIR) + "/tests/tools/formats/data/lexicon-0.13.lift";

TEST(LexiconImportCliTest, LexiconProgramsExportImportsWithEveryVerbAccountedFor) {
  TempFolder folder;
  // Options are given both as two arguments and joined with "=", so both spellings are covered.
  // Skipped entries do not make the import fail: the status is still 0.
  const auto imported =
      RunTool({"-C", folder.path(), "import", "--pos", "Verbo", "--lang=de", "--meta-lang", "en", kLexicon});
  ASSERT_EQ(imported.status, 0) << imported.err;
  const std::string at = "verbtool: " + kLexicon + ":";
  // The summary is the last line; the import may say more after it.
  const std::string expected =
      at + "72: sich auseinandersetzen mit: skipped: 26 characters, more than the 24 of the verb field\n" + at +
      "76: kosten: skipped: the definition: character U+20AC is not in code page 437\n" + at +
      "80: \xCB\x88\xCA\x81\xC9\x9Bn\xC9\x99n: skipped: no lexical-unit form in de\n" + "verbtool: " + kLexicon +
      ": 7 entries read, 2 imported, 5 skipped (1 without the verbs' language, 1 of another part of speech, 1 marked "
      "deleted in the file, 1 verb over 24 characters, 1 text code page 437 lacks); verbs in de, definitions and "
      "notes in en; not used: relation 1, text in another language 1, trait 2";
  // The counts add up: 2 imported and 5 skipped make the 7 read. Only three of the skipped entries
  // have a line of their own; the one of another part of speech and the one marked deleted appear
  // in the summary alone.
  EXPECT_EQ(imported.err.substr(0, expected.size()), expected);
  // The expected text stops before its line end. The next line end must be the last byte of
  // stderr, so the summary may go on but no further line may follow.
  EXPECT_EQ(imported.err.find('\n', expected.size()), imported.err.size() - 1) << imported.err;
  const auto image =
      tools::DataImage::FromFiles(folder.Read(editor::kVerbListFile), folder.Read(editor::kNotesFile));
  ASSERT_EQ(image.entries.size(), 2u);
  // Fields are compared at full width with their blanks: 5 + 19 = 24 for the verb, and 15 + 49 =
  // 64 for the definition below.
  EXPECT_EQ(image.entries[0].Verb, "gehen" + std::string(19, ' '));
  EXPECT_EQ(image.entries[0].Flags, 1);
  EXPECT_EQ(image.entries[0].Definition, "to move on foot" + std::string(49, ' '));
  // What has no field of its own ends up in the one note, each piece behind a bracketed label,
  // with the second sense under [2].
  EXPECT_EQ(image.NoteOf(image.entries[0]),
            "[grammar] Perfekt with sein. [literal-meaning] to walk [example] Wir gehen nach Hause. = We go home. "
            "[2] work; function [note] of machines");
  EXPECT_EQ(image.entries[1].Verb, "laufen" + std::string(18, ' '));
  EXPECT_EQ(image.entries[1].Flags, 16);
  EXPECT_EQ(image.entries[1].Definition, "run; walk" + std::string(55, ' '));
  EXPECT_EQ(image.NoteOf(image.entries[1]), "[usage] colloquial in the south [1] the run");
}

TEST(LexiconImportCliTest, MdfExportImportsAgain) {
  // The second import gets a folder of its own, so nothing left from the first can make the
  // exports agree.
  TempFolder from, to;
  ASSERT_EQ(RunTool({"-C", from.path(), "import", std::string(VERBED_SOURCE_DIR) + "/examples/sample.tsv"}).status, 0);
  const auto mdf = RunTool({"-C", from.path(), "export", "--format=mdf"});
  ASSERT_EQ(mdf.status, 0) << mdf.err;
  // The header line is exactly 24 bytes long with its line end.
  ASSERT_EQ(mdf.out.substr(0, 24), "\\_sh v3.0  400  MDF 4.0\n");
  // Standard input has no file name to go by, so the format must be recognised from the text.
  const auto imported = RunTool({"-C", to.path(), "import", "-"}, mdf.out);
  ASSERT_EQ(imported.status, 0) << imported.err;
  EXPECT_NE(imported.err.find("imported, 0 skipped"), std::string::npos) << imported.err;
  // Equal bytes show that whatever the MDF carries survives the import.
  EXPECT_EQ(RunTool({"-C", to.path(), "export", "--format=mdf"}).out, mdf.out);
}

TEST(LexiconImportCliTest, LexiconOptionsAreRefusedForOtherFormats) {
  struct Case {
    std::vector<std::string> options;
    std::string input, message;
  };
  // No case names a format; each input is recognised by how it starts. The last case is MDF as
  // well, but its message is about the tag: "d_e" has an underscore, and that is reported instead
  // of the format.
  const std::vector<Case> cases = {
      {{"--pos=v"}, "\tgehen\n", "read as tsv, which takes no --pos"},
      {{"--lang=de"}, "\\lx gehen\n", "read as mdf, which takes no --lang or --meta-lang"},
      {{"--meta-lang=en"}, "{\"entries\":[]}", "read as json, which takes no --lang or --meta-lang"},
      {{"--lang=d_e"}, "\\lx gehen\n", "is not a language tag"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    TempFolder folder;
    std::vector<std::string> args = {"-C", folder.path(), "import"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    args.push_back("-");
    const auto run = RunTool(args, c.input);
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    // The refusal must come before anything is written, so no verb list may appear in the folder.
    EXPECT_FALSE(folder.Exists(editor::kVerbListFile));
  }
}

// Repeated values add up instead of the last one winning: "v" takes the first entry, "vt" the
// third, and only the "n" between them is skipped. The last entry ends with the input, without a
// blank line after it.
TEST(LexiconImportCliTest, PosMayBeGivenMoreThanOnce) {
  TempFolder folder;
  const auto run = RunTool({"-C", folder.path(), "import", "--pos", "v", "--pos=vt", "-"},
                           "\\lx a\n\\ps v\n\n\\lx b\n\\ps n\n\n\\lx c\n\\ps vt\n");
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.err.find("3 entries read, 2 imported, 1 skipped (1 of another part of speech)"), std::string::npos)
      << run.err;
}

}  // namespace
