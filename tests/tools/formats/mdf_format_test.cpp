// Toolbox (MDF) records both ways: what the export writes, what each record
// of a field dictionary gives, and what is counted or refused.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/tools/format_fixture.h"
#include "tests/tools/tool_fixture.h"
#include "editor/verb_flags.h"
#include "tools/formats/export_formats.h"
#include "tools/formats/mdf_format.h"
#include "tools/model/import_builder.h"

namespace {

using tools_test::Entry;
using tools_test::Image;

// The unnamed namespace makes this type and ReadOf local to the file, so other tests can use the
// same names for their own.
struct Read {
  tools::ImportDocument document;
  tools::DataImage image;
};

// No language is set, unlike in the LIFT tests, because the markers themselves tell which field a
// text belongs to.
Read ReadOf(const std::string& text, std::vector<std::string> pos = {}) {
  tools::ImportSettings settings;
  settings.parts_of_speech = std::move(pos);
  Read read;
  read.document = tools::ReadMdf(text, tools::Cp437Codec(), settings);
  read.image = tools::BuildImage(read.document);
  return read;
}

TEST(MdfFormatTest, ExportWritesTheHeaderAndOneRecordPerEntry) {
  // Entries refer to this shared text by a start counted from 1 and a length. "gehen" takes 1 and
  // 16, which is all of it; "sich waschen" takes 6 and 4, which is "kt m".
  std::string notes = "Perfekt mit sein";
  const tools::DataImage image =
      Image({Entry("gehen", 0x4001, 1, 16, "to go"), Entry("~alt", 1, 0, 0, "deleted"), Entry("", 0, 0, 0, "blank"),
             Entry("\x81" "ben", 0, 0, 0, ""), Entry("sich waschen", 0x2000, 6, 4, " to wash oneself")},
            notes);
  // The deleted entry (~alt) and the one with a blank verb are left out. An empty definition, an
  // empty note and flags of 0 write no marker at all, and the leading blank of the last definition
  // is dropped. The flags are written as letters and as a decimal number: 0x4001 is 16385, but
  // only its lowest bit has a letter here, A, so the number carries what the letters can't.
  EXPECT_EQ(tools_test::Exported("mdf", image),
            "\\_sh v3.0  400  MDF 4.0\n"
            "\n\\lx gehen\n\\ps v\n\\de to go\n\\nt Perfekt mit sein\n\\zflags A 16385\n"
            "\n\\lx \xC3\xBC" "ben\n\\ps v\n"
            "\n\\lx sich waschen\n\\ps v\n\\de to wash oneself\n\\nt kt m\n\\zflags N 8192\n");
}

struct RecordCase {
  const char* name;
  std::string records;
  std::vector<std::string> pos;
  std::string verb, flags, definition, note;  // flags as letters
};

TEST(MdfFormatTest, RecordsBecomeEntries) {
  // Fields before the first \sn belong to sense 1, which is why the noun passed over by "V"
  // appears in the note as [1]. Notes of the record come before the remaining senses, even if they
  // are written after \sn 2. For the flags, A is 1, D is 8 and N is 8192, which add up to the 8201
  // given beside the letters; letters without a number are accepted too, in either case.
  const std::vector<RecordCase> cases = {
      {"lexeme, definition and note", "\\lx gehen\n\\ps v\n\\de to go\n\\nt irregular\n", {}, "gehen", "", "to go",
       "irregular"},
      {"the glosses where there is no definition", "\\lx laufen\n\\ge run\n\\ge walk\n", {}, "laufen", "", "run; walk",
       ""},
      {"senses: the first gives the definition, the others go to the note",
       "\\lx gehen\n\\sn 1\n\\ge go\n\\sn 2\n\\de to work, of machines\n\\nt a\n\\nt b\n", {}, "gehen", "", "go",
       "a b [2] to work, of machines"},
      {"--pos picks the sense", "\\lx laufen\n\\ps n\n\\ge the run\n\\sn 2\n\\ps v\n\\ge run\n", {"V"}, "laufen", "",
       "run", "[1] the run"},
      {"a field wrapped over lines, CR LF line ends",
       "\\lx abarbeiten\r\n\\de to work\r\n   off a debt\r\n\\nt separable\r\n", {}, "abarbeiten", "",
       "to work off a debt", "separable"},
      {"verbed's flags marker", "\\lx sein\n\\zflags ADN 8201\n", {}, "sein", "ADN", "", ""},
      {"the flags by letters alone", "\\lx tun\n\\zflags cf\n", {}, "tun", "CF", "", ""},
      {"a byte order mark and the header before the first record",
       "\xEF\xBB\xBF\\_sh v3.0  400  MDF 4.0\n\\_DateStampHasFourDigitYear\n\n\\lx \xC3\xBC" "ben\n\\de to practise\n",
       {}, "\x81" "ben", "", "to practise", ""},
      {"a definition too long for its field goes on in the note",
       "\\lx abarbeiten\n\\de to work off a debt, a backlog or a list of tasks one by one until none is left\n"
       "\\nt separable\n",
       {}, "abarbeiten", "", "to work off a debt, a backlog or a list of tasks one by one",
       "[...] until none is left separable"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Read read = ReadOf(c.records, c.pos);
    ASSERT_TRUE(read.document.issues.empty()) << read.document.issues.front().message;
    ASSERT_TRUE(read.document.skipped.empty()) << read.document.skipped.front().message;
    // Stops the test here if no entry was made, as the lines below read the first one.
    ASSERT_EQ(read.image.entries.size(), 1u);
    const auto& entry = read.image.entries[0];
    // Stored verbs are filled up with blanks to 24 bytes and definitions to 64, so the expected
    // texts must not exceed these lengths.
    EXPECT_EQ(entry.Verb, c.verb + std::string(24 - c.verb.size(), ' '));
    EXPECT_EQ(editor::FlagLetters(entry.Flags), c.flags);
    EXPECT_EQ(entry.Definition, c.definition + std::string(64 - c.definition.size(), ' '));
    EXPECT_EQ(read.image.NoteOf(entry), c.note);
  }
}

TEST(MdfFormatTest, MarkersNotUsedAndEntriesLeftOutAreCounted) {
  // Only the first record is imported. It has both \ge and \de, so its gloss is unused and
  // counted, while the \ge lines of skipped records are not, which leaves that marker at 1.
  const Read read = ReadOf(
      "\\_sh v3.0  400  MDF 4.0\n\\id a lexicon\n\n"
      "\\lx gehen\n\\hm 1\n\\ps v\n\\ge go\n\\de to go\n\\xv Wir gehen.\n\\xe We go.\n\\xv Geh!\n\n"
      "\\lx Haus\n\\ps n\n\\ge house\n\n"
      "\\lx sich auseinandersetzen mit\n\\ps v\n\\ge deal with\n\n"
      "\\lx kosten\n\\ps v\n\\de 5 \xE2\x82\xAC\n",
      {"v"});
  ASSERT_TRUE(read.document.issues.empty());
  ASSERT_EQ(read.image.entries.size(), 1u);
  // The whole summary is compared, so the order counts: markers are listed by name, with \xe
  // before \xv although \xv comes first in the text.
  EXPECT_EQ(read.document.summary,
            "4 entries read, 1 imported, 3 skipped (1 of another part of speech, 1 verb over 24 characters, 1 text code "
            "page 437 lacks); not used: \\ge 1, \\hm 1, \\id 1, \\xe 1, \\xv 2");
  // Two reports for three skipped entries, since the noun is only counted.
  ASSERT_EQ(read.document.skipped.size(), 2u);
  EXPECT_EQ(read.document.skipped[0].line, 17u);
  EXPECT_EQ(read.document.skipped[0].field, "sich auseinandersetzen mit");
  EXPECT_EQ(read.document.skipped[1].line, 21u);
  EXPECT_EQ(read.document.skipped[1].message, "the definition: character U+20AC is not in code page 437");
}

TEST(MdfFormatTest, FlagsThatDisagreeAreAnError) {
  // The export of an empty dictionary is the header alone.
  const Read empty = ReadOf("\\_sh v3.0  400  MDF 4.0\n");
  EXPECT_TRUE(empty.document.issues.empty());
  EXPECT_EQ(empty.document.summary, "0 entries read, 0 imported, 0 skipped");
  // A stands for 1, so the number 2 contradicts it. Neither is preferred over the other; the
  // import reports an issue, placed on the line where the record starts and not on the \zflags
  // line.
  const Read read = ReadOf("\\lx sein\n\\zflags A 2\n");  // the letters and the number disagree
  ASSERT_EQ(read.document.issues.size(), 1u);
  EXPECT_EQ(read.document.issues[0].line, 1u);
  EXPECT_EQ(read.document.issues[0].field, "letters");
}

// Blank lines before the first marker are passed over, and the ending is matched in any case. A
// marker has to start its line and match as a whole: \lx after other text, or \lxx, leaves the
// format at tsv.
TEST(MdfFormatTest, ImportTellsMdfByNameOrText) {
  EXPECT_EQ(tools::ImportFormatOf("-", "\\_sh v3.0  400  MDF 4.0\n").name, "mdf");
  EXPECT_EQ(tools::ImportFormatOf("dict.db", "\n\n\\lx gehen\n").name, "mdf");
  EXPECT_EQ(tools::ImportFormatOf("dict.SFM", "").name, "mdf");
  EXPECT_EQ(tools::ImportFormatOf("-", "\tgehen\\lx").name, "tsv");
  EXPECT_EQ(tools::ImportFormatOf("-", "\\lxx gehen\n").name, "tsv");
}

}  // namespace
