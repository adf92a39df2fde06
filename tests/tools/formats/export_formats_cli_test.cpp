// The csv, lift and html exports on the command line: csv comes back through
// import by its name or its header, and the language options are checked.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/tools/format_fixture.h"
#include "tests/tools/tool_fixture.h"

namespace {

using testing_support::TempFolder;
using tools_test::RunTool;

// Runs the export and import commands as a user would and checks exit status, output and the files
// left in the target folder. A CSV dump has to come back byte for byte whether it is named by its
// ending, saved under another name or piped in. The other tests cover refusals: a TSV text under a
// .csv name, language options that are malformed or do not fit the format, and an HTML page given
// to import. A refused import must leave no verb list behind.
TEST(ExportFormatsCliTest, CsvComesBackThroughImportByteForByte) {
  TempFolder original;
  tools_test::WriteFiles(original, tools_test::AwkwardImage());
  const auto exported = RunTool({"-C", original.path(), "export", "--format=csv", "--layout=dump"});
  ASSERT_EQ(exported.status, 0) << exported.err;
  // By name even when the header is not first; by content under any name
  // and on standard input.
  const std::vector<std::pair<std::string, std::string>> inputs = {
      {"export.csv", exported.out},
      {"EXPORT.CSV", exported.out},
      {"export.txt", exported.out},
      {"-", exported.out},
  };
  for (const auto& [name, text] : inputs) {
    SCOPED_TRACE(name);
    // A new folder for each input, so that files written by an earlier round cannot make a later
    // one pass.
    TempFolder copy;
    std::string path = name;
    if (name != "-") {
      original.Write(name, text);
      path = original.File(name);
    }
    // The text is passed as standard input in each round, but "-" is the path that makes import
    // read it from there.
    const auto imported = RunTool({"-C", copy.path(), "import", path}, text);
    ASSERT_EQ(imported.status, 0) << imported.err;
    EXPECT_TRUE(copy.Read(editor::kVerbListFile) == original.Read(editor::kVerbListFile));
    EXPECT_TRUE(copy.Read(editor::kNotesFile) == original.Read(editor::kNotesFile));
  }
}

TEST(ExportFormatsCliTest, AFileNamedCsvIsReadAsCsv) {
  // The text starts like a TSV dump, but the ending of the name outweighs the content. Without a
  // comma the whole first line is a single column name, and its tab is shown as \x09 in the
  // message.
  TempFolder folder;
  // A TSV text saved under a .csv name gets the CSV reader's complaint.
  folder.Write("list.csv", "#entry\tverb\n1\tgehen\t\t\t\t\t\t\n");
  TempFolder target;
  const auto result = RunTool({"-C", target.path(), "import", folder.File("list.csv")});
  EXPECT_EQ(result.status, 1);
  EXPECT_NE(result.err.find("list.csv:1: unknown column \"#entry\\x09verb\" in the header row"), std::string::npos)
      << result.err;
  EXPECT_FALSE(target.Exists(editor::kVerbListFile));
}

TEST(ExportFormatsCliTest, LanguageTagsAreCheckedAndOnlyForTheReadersFormats) {
  TempFolder folder;
  tools_test::WriteFiles(folder, tools_test::Image({tools_test::Entry("gehen", 1, 0, 0, "to go")}, ""));
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string expected;  // in standard output on success, standard error otherwise
  };
  // Without options the tags are de and en. The value is accepted both as "--lang nds" and as
  // "--lang=nds". A bad tag, an empty one or a format that takes none is an error of usage with
  // status 2, not the 1 of a failed import.
  const std::vector<Case> cases = {
      {{"--format=lift"}, 0, "<form lang=\"de\">"},
      {{"--format=lift"}, 0, "<form lang=\"en\">"},
      {{"--format=lift", "--lang", "nds", "--meta-lang=en-GB"}, 0, "<form lang=\"nds\">"},
      {{"--format=lift", "--lang", "nds", "--meta-lang=en-GB"}, 0, "<form lang=\"en-GB\">"},
      {{"--format=html", "--lang=nl", "--meta-lang", "fr"}, 0, "<p class=\"definition\" lang=\"fr\">to go</p>"},
      {{"--format=html", "--lang=nl"}, 0, "lang=\"nl\">gehen</h2>"},
      {{"--format=lift", "--lang=de\"x"}, 2, "--lang: \"de\"x\" is not a language tag"},
      {{"--format=html", "--meta-lang=\x1B[2J"}, 2, "\"\\x1B[2J\" is not a language tag"},
      {{"--format=lift", "--lang="}, 2, "--lang"},
      {{"--lang=de"}, 2, "--lang and --meta-lang are for the lift and html formats"},
      {{"--format=csv", "--meta-lang=en"}, 2, "--lang and --meta-lang are for the lift and html formats"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args = {"-C", folder.path(), "export"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    std::string shown;
    // Brackets around each argument keep their bounds visible in a failure message, even for an
    // empty value.
    for (const auto& a : c.args) shown += "[" + a + "]";
    const auto result = RunTool(args);
    EXPECT_EQ(result.status, c.status) << shown << result.err;
    const std::string& where = c.status == 0 ? result.out : result.err;
    EXPECT_NE(where.find(c.expected), std::string::npos) << shown << "\n" << where;
    if (c.status != 0) {
      // The options are refused before any part of the export is written, so a redirected output
      // holds no half file.
      EXPECT_TRUE(result.out.empty()) << shown;
      // The tag with an escape byte is quoted in the error, so it has to appear as the text \x1B;
      // the raw byte would act on the user's terminal.
      for (const char ch : result.err) EXPECT_NE(ch, '\x1B') << shown;
    }
  }
}

// LIFT comes back as the entries it shows (lexicon_round_trip_test.cpp).
TEST(ExportFormatsCliTest, HtmlIsNotImported) {
  TempFolder folder;
  tools_test::WriteFiles(folder, tools_test::Image({tools_test::Entry("gehen")}, ""));
  for (const char* format : {"html"}) {
    SCOPED_TRACE(format);
    const auto exported = RunTool({"-C", folder.path(), "export", std::string("--format=") + format});
    ASSERT_EQ(exported.status, 0) << exported.err;
    TempFolder target;
    // Piped in under "-", so the page is judged by its content and no ending can pick a reader.
    const auto imported = RunTool({"-C", target.path(), "import", "-"}, exported.out);
    EXPECT_EQ(imported.status, 1);
    EXPECT_FALSE(target.Exists(editor::kVerbListFile));
  }
}

}  // namespace
