// verbtool replace: a regular expression replaced in one field of the
// entries find's filters choose, every change checked before anything is
// written, notes placed as edited notes (a shared window is not written
// over for an entry that was not chosen), verbs put back in order.
#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "tests/tools/tool_fixture.h"

namespace {

using testing_support::TempFolder;
using tools_test::Entry;
using tools_test::Image;
using tools_test::RunTool;

// fahren and gehen share "Perfekt mit sein" (1-16); kommen shows
// "Prät. kam" (17-25, ä is byte 0x84); ~tun is marked deleted.
const std::string kNotes = "Perfekt mit seinPr\x84t. kam";

// Builds the starting pair afresh on every call. The numbers after the verb are flags, note start
// and note length; starts count from 1, and 0, 0 stands for no note. Messages number entries in
// this order, so kommen is entry 3. Flags 1 and 3 answer to --flags=+A, 3 alone to +B and ~tun's 4
// to neither, which the filter cases rely on.
tools::DataImage Dictionary() {
  return Image({Entry("fahren", 1, 1, 16, "to drive"), Entry("gehen", 3, 1, 16, "to go"),
                Entry("kommen", 3, 17, 9, "to come"), Entry("sehen", 1, 0, 0, "to see"),
                Entry("~tun", 4, 0, 0, "to do")},
               kNotes);
}

// One run of the tool and what must hold afterwards. Status and written are separate because 0
// does not imply a write: same_text and dry_run_writes_nothing both end with 0 and leave the files
// alone.
struct ReplaceCase {
  const char* name;
  std::vector<std::string> args;  // after "replace"
  // 0 when an entry matched and no change was refused, even if no text differs; 1 when no entry
  // matched; 2 when a change, the pattern or the replacement is refused.
  int status;
  std::optional<tools::DataImage> written;  // nullopt: the files stay as they were
  std::vector<std::string> messages;        // each somewhere on standard error
};
// GoogleTest finds this by argument-dependent lookup, so it must stay in ReplaceCase's namespace;
// without it a failing case would be printed as raw bytes.
void PrintTo(const ReplaceCase& c, std::ostream* os) { *os << c.name; }

// Expected pair after a write. The notes default to the old text because many changes leave them
// as they were, even note_emptied: kommen goes to 0, 0 while its nine bytes stay in the file.
tools::DataImage With(std::vector<editor::VerbRecord> entries, std::string notes = kNotes) {
  return Image(std::move(entries), std::move(notes));
}

// The five entries as Dictionary() builds them, for cases to list those a change must not touch.
// Keep both in step: a value altered in just one place makes untouched entries compare unequal.
const editor::VerbRecord kFahren = Entry("fahren", 1, 1, 16, "to drive");
const editor::VerbRecord kGehen = Entry("gehen", 3, 1, 16, "to go");
const editor::VerbRecord kKommen = Entry("kommen", 3, 17, 9, "to come");
const editor::VerbRecord kSehen = Entry("sehen", 1, 0, 0, "to see");
const editor::VerbRecord kTun = Entry("~tun", 4, 0, 0, "to do");

class ReplaceTest : public ::testing::TestWithParam<ReplaceCase> {};

// Runs one case in a fresh folder, then takes one of two paths: without an expected pair the old
// files must still stand and no backup may exist; with one, the new pair is decoded and compared,
// and the backups must hold the old pair.
TEST_P(ReplaceTest, WritesTheCheckedChangesOrNothing) {
  const ReplaceCase& c = GetParam();
  TempFolder folder;
  const tools::DataImage before = Dictionary();
  tools_test::WriteFiles(folder, before);
  std::vector<std::string> args = {"-C", folder.path(), "replace"};
  args.insert(args.end(), c.args.begin(), c.args.end());
  const auto result = RunTool(args);
  EXPECT_EQ(result.status, c.status) << result.err;
  for (const auto& message : c.messages) EXPECT_NE(result.err.find(message), std::string::npos) << result.err;
  const std::string list = folder.Read(editor::kVerbListFile);
  const std::string notes = folder.Read(editor::kNotesFile);
  // Raw bytes are compared, so a rewrite that merely decodes to the same entries would fail; the
  // backup checks also catch a needless write of identical bytes.
  if (!c.written) {
    EXPECT_EQ(list, before.VerbListBytes());
    EXPECT_EQ(notes, before.notes);
    EXPECT_FALSE(folder.Exists("verblist.vrb.bak"));
    EXPECT_FALSE(folder.Exists("Verbnote.vrb.bak"));
    return;
  }
  // Decoding lets a failure name the entry instead of two differing files. In
  // shared_note_both_chosen, "Perfekt m. s." takes bytes 1-13 of the old window and the left-over
  // "ein" stays in 14-16, so kommen still starts at 17.
  const auto image = tools::DataImage::FromFiles(list, notes);
  EXPECT_EQ(image.notes, c.written->notes);
  // Has to be fatal: the loop indexes the expected entries by the actual count and would run past
  // their end if the tool had written more.
  ASSERT_EQ(image.entries.size(), c.written->entries.size());
  for (std::size_t i = 0; i < image.entries.size(); ++i)
    EXPECT_EQ(image.entries[i], c.written->entries[i]) << "entry " << i + 1;
  EXPECT_EQ(folder.Read("verblist.vrb.bak"), before.VerbListBytes());
  EXPECT_EQ(folder.Read("Verbnote.vrb.bak"), before.notes);
}

// The old notes end at 25, so appended ones start at 26; "Perfekt mit haben" is 17 bytes,
// "Plusquamperfekt mit sein" 24, and "Präteritum: kam" 15 because ä is one byte. In
// definition_too_long the added text is 67 characters, so "to drive" gives 8 + 67 = 75; +A keeps
// ~tun out. Case forcing turns the matched "to g" into "G", and the unmatched "o" stays. zeigen
// lands after sehen but before ~tun, as ~ sorts behind the letters. Case names become test names:
// unique, with letters, digits and underscores only.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReplaceTest,
    ::testing::Values(
        // Only gehen is chosen: fahren keeps the shared text, gehen's new
        // note goes behind the end as a new one.
        ReplaceCase{"shared_note_one_chosen",
                    {"--verb=^gehen$", "--field=note", "sein", "haben"},
                    0,
                    With({kFahren, Entry("gehen", 3, 26, 17, "to go"), kKommen, kSehen, kTun},
                         kNotes + "Perfekt mit haben"),
                    {"1 entry matched, 1 changed; the old pair kept as "}},
        // Both are chosen and the shorter text fits: written in place, once.
        ReplaceCase{"shared_note_both_chosen",
                    {"--field=note", "mit sein", "m. s."},
                    0,
                    With({Entry("fahren", 1, 1, 13, "to drive"), Entry("gehen", 3, 1, 13, "to go"), kKommen, kSehen,
                          kTun},
                         "Perfekt m. s.einPr\x84t. kam"),
                    {"2 entries matched, 2 changed"}},
        // Longer: one new copy that both share again; -i for the pattern.
        ReplaceCase{"shared_note_longer_ignoring_case",
                    {"-i", "--field=note", "^PERFEKT", "Plusquamperfekt"},
                    0,
                    With({Entry("fahren", 1, 26, 24, "to drive"), Entry("gehen", 3, 26, 24, "to go"), kKommen, kSehen,
                          kTun},
                         kNotes + "Plusquamperfekt mit sein"),
                    {}},
        ReplaceCase{"note_emptied",
                    {"--verb=^kommen$", "--field=note", ".+", ""},
                    0,
                    With({kFahren, kGehen, Entry("kommen", 3, 0, 0, "to come"), kSehen, kTun}),
                    {}},
        ReplaceCase{"group_references",
                    {"--field=definition", "^to (\\w+)$", "$1 (to)"},
                    0,
                    With({Entry("fahren", 1, 1, 16, "drive (to)"), Entry("gehen", 3, 1, 16, "go (to)"),
                          Entry("kommen", 3, 17, 9, "come (to)"), Entry("sehen", 1, 0, 0, "see (to)"),
                          Entry("~tun", 4, 0, 0, "do (to)")}),
                    {"5 entries matched, 5 changed"}},
        ReplaceCase{"case_forcing_and_flag_filter",
                    {"--flags=+B", "--field=definition", "^to (\\w)", "\\U$1"},
                    0,
                    With({kFahren, Entry("gehen", 3, 1, 16, "Go"), Entry("kommen", 3, 17, 9, "Come"), kSehen, kTun}),
                    {}},
        // A changed verb puts the list back in the exit pass's order.
        ReplaceCase{"verb_change_resorts",
                    {"--field=verb", "^fahren$", "zeigen"},
                    0,
                    With({kGehen, kKommen, kSehen, Entry("zeigen", 1, 1, 16, "to drive"), kTun}),
                    {"1 changed, the list sorted by verb again"}},
        ReplaceCase{"first_match_only",
                    {"--verb=^sehen$", "--field=verb", "--first", "e", "i"},
                    0,
                    With({kFahren, kGehen, kKommen, Entry("sihen", 1, 0, 0, "to see"), kTun}),
                    {}},
        ReplaceCase{"every_match",
                    {"--verb=^sehen$", "--field=verb", "e", "i"},
                    0,
                    With({kFahren, kGehen, kKommen, Entry("sihin", 1, 0, 0, "to see"), kTun}),
                    {}},
        ReplaceCase{"deleted_only",
                    {"--deleted", "--field=verb", "tun", "tat"},
                    0,
                    With({kFahren, kGehen, kKommen, kSehen, Entry("~tat", 4, 0, 0, "to do")}),
                    {}},
        ReplaceCase{"umlaut_in_pattern_and_text",
                    {"--field=note", "Prät\\.", "Präteritum:"},
                    0,
                    With({kFahren, kGehen, Entry("kommen", 3, 26, 15, "to come"), kSehen, kTun},
                         kNotes + "Pr\x84teritum: kam"),
                    {}},
        ReplaceCase{"no_match", {"--field=note", "xyz", "a"}, 1, std::nullopt, {"0 entries matched, 0 changed; nothing written"}},
        // A match that changes nothing writes nothing.
        ReplaceCase{"same_text", {"--field=note", "kam", "kam"}, 0, std::nullopt, {"1 entry matched, 0 changed"}},
        // Every change that does not fit is named; nothing is written.
        ReplaceCase{"definition_too_long",
                    {"--flags=+A", "--field=definition", "$", " and then on and on and on for far longer than the sixty-four bytes"},
                    2,
                    std::nullopt,
                    {"entry 1 (fahren): definition: 75 characters, more than the 64",
                     "entry 2 (gehen): definition: 72 characters", "entry 3 (kommen): definition: 74 characters",
                     "entry 4 (sehen): definition: 73 characters", "nothing written"}},
        ReplaceCase{"verb_too_long",
                    {"--field=verb", "^gehen$", "hinausgehenundweitergehen"},
                    2,
                    std::nullopt,
                    {"entry 2 (gehen): verb: 25 characters, more than the 24"}},
        ReplaceCase{"not_in_code_page_437",
                    {"--field=note", "kam", "kam \xE2\x82\xAC"},
                    2,
                    std::nullopt,
                    {"entry 3 (kommen): note: ", "U+20AC", "nothing written"}},
        ReplaceCase{"deleted_mark_kept", {"--field=verb", "^~", ""}, 2, std::nullopt, {"entry 5 (~tun): verb: would lose the ~"}},
        ReplaceCase{"deleted_mark_not_made", {"--field=verb", "^gehen", "~gehen"}, 2, std::nullopt, {"would begin with ~"}},
        ReplaceCase{"verb_emptied", {"--field=verb", "^sehen$", ""}, 2, std::nullopt, {"entry 4 (sehen): verb: would be empty"}},
        ReplaceCase{"bad_replacement", {"--field=note", "kam", "${x"}, 2, std::nullopt, {"replacement at character"}},
        ReplaceCase{"bad_pattern", {"--field=note", "(", "x"}, 2, std::nullopt, {"regular expression at character"}},
        ReplaceCase{"dry_run_writes_nothing",
                    {"--dry-run", "--field=note", "sein", "haben"},
                    0,
                    std::nullopt,
                    {"2 entries matched, 2 would change; nothing written (--dry-run)"}}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

// The preview goes to standard output: entry number and verb, the old text after -, the new one
// after +. gehen's note is shared, yet fahren is not listed because the verb filter leaves it out.
// The ä is expected as UTF-8 although the notes file holds byte 0x84.
TEST(ReplaceCliTest, DryRunShowsEachChangeWithItsEntry) {
  TempFolder folder;
  tools_test::WriteFiles(folder, Dictionary());
  const auto result = RunTool({"-C", folder.path(), "replace", "-n", "--field=note", "--verb=^(gehen|kommen)$",
                               "(\\w+)$", "<$1> "});
  EXPECT_EQ(result.status, 0) << result.err;
  // Texts with the TSV form's escapes: a final blank shows as \x20.
  EXPECT_EQ(result.out,
            "2 gehen (note)\n  - Perfekt mit sein\n  + Perfekt mit <sein>\\x20\n"
            "3 kommen (note)\n  - Prät. kam\n  + Prät. <kam>\\x20\n");
}

TEST(ReplaceCliTest, UsageErrors) {
  TempFolder folder;
  tools_test::WriteFiles(folder, Dictionary());
  struct Usage {
    std::vector<std::string> args;
    std::string message;
  };
  // Each line breaks one rule and keeps the rest valid, so the message can be tied to that rule:
  // the first has both operands but no field, the third an operand too many. The last two expect
  // just the option's name, which leaves the wording free.
  for (const auto& usage : std::vector<Usage>{
           {{"x", "y"}, "replace needs --field=verb, definition or note"},
           {{"--field=note", "x"}, "replace needs the regular expression RE and the REPLACEMENT"},
           {{"--field=note", "x", "y", "z"}, "extra operand 'z'"},
           {{"--field=flags", "x", "y"}, "--field"},
           {{"--field=note", "--flags=+Z", "x", "y"}, "--flags"},
       }) {
    std::vector<std::string> args = {"-C", folder.path(), "replace"};
    args.insert(args.end(), usage.args.begin(), usage.args.end());
    const auto result = RunTool(args);
    EXPECT_EQ(result.status, 2) << usage.message;
    EXPECT_NE(result.err.find(usage.message), std::string::npos) << result.err;
  }
  // One folder serves all the runs, so this single comparison at the end shows that none of them
  // altered the verb list.
  EXPECT_EQ(folder.Read(editor::kVerbListFile), Dictionary().VerbListBytes());
}

// WriteFiles is not called, so the folder is empty; replace must stop with status 2 and name the
// list file it lacks.
TEST(ReplaceCliTest, RefusesAFolderWithoutDataFiles) {
  TempFolder folder;
  const auto result = RunTool({"-C", folder.path(), "replace", "--field=note", "x", "y"});
  EXPECT_EQ(result.status, 2);
  EXPECT_NE(result.err.find("verblist.vrb"), std::string::npos) << result.err;
}

}  // namespace
