// LIFT files as lexicon programs write them, read into verbed's entries:
// which form is the verb, where each text goes, and what is refused.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "editor/verb_flags.h"
#include "tools/formats/export_formats.h"
#include "tools/formats/lift_reader.h"
#include "tools/model/data_image.h"
#include "tools/model/import_builder.h"

namespace {

std::string Lift(const std::string& entries, const std::string& version = "0.13") {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<lift version=\"" + version + "\" producer=\"test\">\n" + entries +
         "</lift>\n";
}

// Both languages are fixed here so that a case doesn't depend on the reader choosing them from the
// file. With an empty pos list entries aren't filtered: most cases give no grammatical-info at all
// and still expect their entry to be imported.
tools::ImportSettings Languages(std::vector<std::string> pos = {}) {
  tools::ImportSettings settings;
  settings.lang = "de";
  settings.meta_lang = "en";
  // The list was taken by value, so it can be moved on without touching the caller's own copy.
  settings.parts_of_speech = std::move(pos);
  return settings;
}

struct Read {
  tools::ImportDocument document;
  tools::DataImage image;
};

// Runs both steps of an import and keeps both results, since reports and the summary are in the
// document while the stored bytes are in the image. The image is built even if the document has
// issues, so a test should check the issues before it reads anything into the entries.
Read ReadOf(const std::string& text, const tools::ImportSettings& settings = Languages()) {
  Read read;
  read.document = tools::ReadLift(text, tools::Cp437Codec(), settings);
  read.image = tools::BuildImage(read.document);
  return read;
}

// Expected texts are written without their padding, which the test adds. An empty string is an
// expectation too: a field of blanks only, no flag set, or no note.
struct EntryCase {
  const char* name;
  std::string entries;
  std::vector<std::string> pos;
  std::string verb, letters, definition, note;  // verb, definition and note as bytes
};

TEST(LiftReaderTest, EntriesBecomeVerbsWithTheirTexts) {
  // Each case holds exactly one entry that must be taken without any report. In the long
  // definition, the text up to "one by one" has 59 characters and " until" would make it 65, over
  // the 64 of the field. The cut therefore falls between words, and the rest opens the note behind
  // "[...]", ahead of the entry's own note. Among several senses, the number in the note is the
  // position in the file, with subsenses counted along: the subsense inside sense 2 becomes [3],
  // and a sense passed over by the part of speech keeps its [1].
  const std::vector<EntryCase> cases = {
      {"the form in --lang among several",
       "<entry><lexical-unit><form lang=\"de-fonipa\"><text>'ge:en</text></form>"
       "<form lang=\"de\"><text>gehen</text></form></lexical-unit></entry>",
       {}, "gehen", "", "", ""},
      {"glosses without a definition, joined",
       "<entry><lexical-unit><form lang=\"de\"><text>laufen</text></form></lexical-unit>"
       "<sense><gloss lang=\"pt\"><text>correr</text></gloss><gloss lang=\"en\"><text>run</text></gloss>"
       "<gloss lang=\"en\"><text>walk</text></gloss></sense></entry>",
       {}, "laufen", "", "run; walk", ""},
      {"the definition before the glosses, which are then left",
       "<entry><lexical-unit><form lang=\"de\"><text>gehen</text></form></lexical-unit>"
       "<sense><gloss lang=\"en\"><text>go</text></gloss><definition><form lang=\"pt\"><text>ir</text></form>"
       "<form lang=\"en\"><text>to move <span>on foot</span></text></form></definition></sense></entry>",
       {}, "gehen", "", "to move on foot", ""},
      {"traits named like the flags, yes only",
       "<entry><lexical-unit><form lang=\"de\"><text>sich waschen</text></form></lexical-unit>"
       "<trait name=\"Usually reflexive\" value=\"yes\"/><trait name=\"Strong verb\" value=\"yes\"/>"
       "<trait name=\"Impersonal\" value=\"no\"/><trait name=\"morph-type\" value=\"stem\"/>"
       "<sense><trait name=\"Always transitive\" value=\"yes\"/></sense></entry>",
       {}, "sich waschen", "AN", "", ""},
      {"notes and fields of the entry in file order",
       "<entry><lexical-unit><form lang=\"de\"><text>sein</text></form></lexical-unit>"
       "<note type=\"grammar\"><form lang=\"en\"><text>irregular</text></form></note>"
       "<note><form lang=\"pt\"><text>nota</text></form><form lang=\"en\"><text>plain note</text></form></note>"
       "<field type=\"literal-meaning\"><form lang=\"en\"><text>to be</text></form></field></entry>",
       {}, "sein", "", "", "[grammar] irregular plain note [literal-meaning] to be"},
      {"more senses numbered, each followed by its notes and examples",
       "<entry><lexical-unit><form lang=\"de\"><text>gehen</text></form></lexical-unit>"
       "<sense><gloss lang=\"en\"><text>go</text></gloss><example><form lang=\"de\"><text>Wir gehen.</text></form>"
       "<translation><form lang=\"en\"><text>We go.</text></form></translation></example></sense>"
       "<sense><gloss lang=\"en\"><text>work</text></gloss><note><form lang=\"en\"><text>machines</text></form></note>"
       "<sense><definition><form lang=\"en\"><text>a subsense</text></form></definition></sense></sense></entry>",
       {}, "gehen", "", "go", "[example] Wir gehen. = We go. [2] work [note] machines [3] a subsense"},
      {"--pos picks the sense, in the file's own words",
       "<entry><lexical-unit><form lang=\"de\"><text>laufen</text></form></lexical-unit>"
       "<sense><grammatical-info value=\"Substantivo\"/><gloss lang=\"en\"><text>the run</text></gloss></sense>"
       "<sense><grammatical-info value=\"Verbo\"/><gloss lang=\"en\"><text>run</text></gloss></sense></entry>",
       {"verbo"}, "laufen", "", "run", "[1] the run"},
      {"a definition too long for its field goes on in the note",
       "<entry><lexical-unit><form lang=\"de\"><text>abarbeiten</text></form></lexical-unit>"
       "<note><form lang=\"en\"><text>separable</text></form></note><sense><definition><form lang=\"en\"><text>"
       "to work off a debt, a backlog or a list of tasks one by one until none is left</text></form></definition>"
       "</sense></entry>",
       {}, "abarbeiten", "", "to work off a debt, a backlog or a list of tasks one by one",
       "[...] until none is left separable"},
      {"umlauts as their bytes; layout white space as one blank, blanks kept",
       "<entry><lexical-unit><form lang=\"de\"><text>\xC3\xBC" "ben</text></form></lexical-unit>"
       "<sense><gloss lang=\"en\"><text>\n    to  practise,\n    to train  </text></gloss></sense></entry>",
       {}, "\x81" "ben", "", "to  practise, to train", ""},
      {"decomposed letters as code page 437's own",
       "<entry><lexical-unit><form lang=\"de\"><text>hug" "a\xCC\x81lon</text></form></lexical-unit>"
       "<sense><gloss lang=\"en\"><text>Cafe\xCC\x81 und U\xCC\x88" "ber\xC3\xA9</text></gloss></sense></entry>",
       {}, "hug\xA0lon", "", "Caf\x82 und \x9A" "ber\x82", ""},
      {"language tags without regard to case",
       "<entry><lexical-unit><form lang=\"DE\"><text>tun</text></form></lexical-unit>"
       "<sense><gloss lang=\"En\"><text>do</text></gloss></sense></entry>",
       {}, "tun", "", "do", ""},
  };
  for (const auto& c : cases) {
    // Adds the case's name to any failure below, as all cases share the same assertions.
    SCOPED_TRACE(c.name);
    const Read read = ReadOf(Lift(c.entries), Languages(c.pos));
    // The text after the macro is evaluated only when the assertion fails, so front() isn't called
    // on an empty list. The same holds for the next line.
    ASSERT_TRUE(read.document.issues.empty()) << read.document.issues.front().message;
    ASSERT_TRUE(read.document.skipped.empty()) << read.document.skipped.front().message;
    // This must stop the test rather than just record a failure, because entries[0] is read next.
    ASSERT_EQ(read.image.entries.size(), 1u);
    const auto& entry = read.image.entries[0];
    // Verb is stored at a fixed width of 24 bytes, filled with blanks: "gehen" has 5, so 19 blanks
    // follow. An expected verb must not be longer than 24, since the unsigned subtraction would
    // wrap to a huge count and the string constructor would throw. The definition below follows
    // the same rule with 64. Lengths count code page 437 bytes, where an umlaut is one, not the
    // two of UTF-8.
    EXPECT_EQ(entry.Verb, c.verb + std::string(24 - c.verb.size(), ' '));
    EXPECT_EQ(editor::FlagLetters(entry.Flags), c.letters);
    EXPECT_EQ(entry.Definition, c.definition + std::string(64 - c.definition.size(), ' '));
    // The note is compared whole and without padding, so this also fixes the order of its parts:
    // the entry's notes and fields first, then what the senses add.
    EXPECT_EQ(read.image.NoteOf(entry), c.note);
  }
}

// A refused entry shows up in one of two ways, and named selects which one the test expects: a
// report of its own that carries this name, or just a count in the summary.
struct RefusedCase {
  const char* name;
  std::string entry;
  std::vector<std::string> pos;
  std::string named;   // the verb named in the report; empty: only counted
  std::string reason;  // in the report's message, or else in the summary
};

TEST(LiftReaderTest, WhatCannotBeStoredIsNamedAndSkipped) {
  // The entry is kept on one line, so that the one placed after it is sure to start on the next.
  // The rest goes behind the lexical-unit, where senses and notes belong.
  auto entry = [](const std::string& verb, const std::string& rest = "") {
    return "<entry><lexical-unit><form lang=\"de\"><text>" + verb + "</text></form></lexical-unit>" + rest + "</entry>";
  };
  // One character more than the longest note that can be stored, 32767.
  const std::string long_note(32768, 'n');
  // Where the verb can't be read in the wanted language, the report still needs a name. The cases
  // show what stands in: the form in another language even if there is an id, then the id, then a
  // fixed text in parentheses. A combining mark without a matching letter in code page 437 is
  // reported as the mark itself, U+0303, not as the letter before it.
  const std::vector<RefusedCase> cases = {
      {"a verb over 24 characters", entry("sich auseinandersetzen mit"), {}, "sich auseinandersetzen mit",
       "26 characters, more than the 24"},
      {"a verb of 24 is taken, so one of 25 is not", entry("abcdefghijklmnopqrstuvwxy"), {},
       "abcdefghijklmnopqrstuvwxy", "25 characters"},
      {"a verb code page 437 lacks", entry("\xC5\x8B" "a"), {}, "\xC5\x8B" "a", "the verb: character U+014B"},
      {"a definition code page 437 lacks",
       entry("kosten", "<sense><definition><form lang=\"en\"><text>5 \xE2\x82\xAC</text></form></definition></sense>"),
       {}, "kosten", "the definition: character U+20AC"},
      {"a note code page 437 lacks",
       entry("zahlen", "<note type=\"price\"><form lang=\"en\"><text>\xE2\x82\xAC</text></form></note>"), {},
       "zahlen", "the note [price]: character U+20AC"},
      {"a decomposed letter code page 437 lacks", entry("o\xCC\x83"), {}, "o\xCC\x83", "character U+0303"},
      {"a note over 32767 characters",
       entry("reden", "<note><form lang=\"en\"><text>" + long_note + "</text></form></note>"), {}, "reden",
       "a note of 32768 characters, more than the 32767"},
      {"a verb with the editor's deleted mark", entry("~alt"), {}, "~alt", "begins with ~"},
      {"no form in the verbs' language",
       "<entry id=\"x_1\"><lexical-unit><form lang=\"de-fonipa\"><text>ren</text></form></lexical-unit></entry>", {},
       "ren", "no lexical-unit form in de"},
      {"no lexical-unit at all", "<entry id=\"rennen_1\"><sense/></entry>", {}, "rennen_1",
       "no lexical-unit form in de"},
      {"no lexical-unit, id or guid", "<entry><sense/></entry>", {}, "(no lexical-unit, id or guid)",
       "no lexical-unit form in de"},
      {"an empty form", entry("  "), {}, "(empty)", "the verb is empty"},
      {"deleted in the file, counted", "<entry dateDeleted=\"2022-01-01\"><lexical-unit><form lang=\"de\"><text>alt"
       "</text></form></lexical-unit></entry>", {}, "", "1 marked deleted in the file"},
      {"another part of speech, counted",
       entry("Haus", "<sense><grammatical-info value=\"Nomen\"/></sense>"), {"Verb", "v"}, "",
       "1 of another part of speech"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Beside an entry that is taken, which the skipped one must not disturb.
    const Read read = ReadOf(Lift(c.entry + "\n" + entry("gut", "<sense><grammatical-info value=\"v\"/></sense>")),
                             Languages(c.pos));
    // A refused entry is not an issue: issues are for faults of the whole document, and the import
    // of the other entries goes on.
    ASSERT_TRUE(read.document.issues.empty()) << read.document.issues.front().message;
    // The second entry has the part of speech "v", which is in the list of the one case that
    // filters, so it is imported in every case and the single entry must be that one.
    ASSERT_EQ(read.image.entries.size(), 1u);
    EXPECT_EQ(read.image.entries[0].Verb.substr(0, 4), "gut ");
    EXPECT_NE(read.document.summary.find("2 entries read, 1 imported, 1 skipped"), std::string::npos)
        << read.document.summary;
    // Entries deleted in the file or of another part of speech are left out on purpose, so they
    // get no report of their own, and the summary is the only place to find them.
    if (c.named.empty()) {
      EXPECT_TRUE(read.document.skipped.empty());
      EXPECT_NE(read.document.summary.find(c.reason), std::string::npos) << read.document.summary;
      continue;
    }
    ASSERT_EQ(read.document.skipped.size(), 1u);
    EXPECT_EQ(read.document.skipped[0].line, 3u);
    EXPECT_EQ(read.document.skipped[0].field, c.named);
    EXPECT_NE(read.document.skipped[0].message.find(c.reason), std::string::npos) << read.document.skipped[0].message;
  }
}

TEST(LiftReaderTest, DocumentsThatAreNotLiftAreErrors) {
  // Two cases have a DOCTYPE, one with entities declared inside it and one that names an outside
  // DTD. Both are refused with the same message, and the entity references in their verbs are
  // never turned into text for an entry.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"<lift version=\"0.13\"><entry>", "not well-formed XML"},
      {"<?xml version=\"1.0\"?>\n<html/>", "root element is not <lift>"},
      {Lift("", "0.10"), "LIFT version \"0.10\"; verbtool reads 0.12 to 0.15"},
      {"<?xml version=\"1.0\"?><!DOCTYPE lift [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;\">]>"
       "<lift version=\"0.13\"><entry><lexical-unit><form lang=\"de\"><text>&b;</text></form></lexical-unit>"
       "</entry></lift>",
       "declares entities or names a DTD"},
      {"<?xml version=\"1.0\"?><!DOCTYPE lift SYSTEM \"http://example.com/evil.dtd\"><lift version=\"0.13\">"
       "<entry><lexical-unit><form lang=\"de\"><text>&x;</text></form></lexical-unit></entry></lift>",
       "declares entities or names a DTD"},
  };
  for (const auto& [text, message] : cases) {
    // These cases have no name, so the document itself is shown on failure.
    SCOPED_TRACE(text);
    const Read read = ReadOf(text);
    ASSERT_EQ(read.document.issues.size(), 1u);
    EXPECT_NE(read.document.issues[0].message.find(message), std::string::npos) << read.document.issues[0].message;
    // Even the documents that do contain an entry give no row: an error of this kind refuses the
    // file as a whole.
    EXPECT_TRUE(read.document.rows.empty());
  }
}

TEST(LiftReaderTest, LanguagesNotGivenAreThoseTheFileUsesMost) {
  // In the verbs, seh occurs twice and seh-fonipa once; in the glosses, en occurs twice and pt
  // once. The rarer language comes first in the first entry, so a reader that took the first one
  // it met would fail here.
  const std::string text = Lift(
      "<entry><lexical-unit><form lang=\"seh-fonipa\"><text>kw</text></form><form lang=\"seh\"><text>kuenda</text>"
      "</form></lexical-unit><sense><gloss lang=\"pt\"><text>andar</text></gloss><gloss lang=\"en\"><text>walk</text>"
      "</gloss></sense></entry>"
      "<entry><lexical-unit><form lang=\"seh\"><text>kuona</text></form></lexical-unit>"
      "<sense><gloss lang=\"en\"><text>see</text></gloss></sense></entry>");
  const Read read = ReadOf(text, tools::ImportSettings{});
  ASSERT_EQ(read.image.entries.size(), 2u);
  // The blank after the verb is part of the comparison, so a longer verb that merely begins with
  // these letters would not pass.
  EXPECT_EQ(read.image.entries[0].Verb.substr(0, 7), "kuenda ");
  EXPECT_EQ(read.image.entries[0].Definition.substr(0, 5), "walk ");
  EXPECT_NE(read.document.summary.find("verbs in seh, definitions and notes in en"), std::string::npos)
      << read.document.summary;
  // What was not taken is counted: the Portuguese gloss.
  EXPECT_NE(read.document.summary.find("not used: text in another language 1"), std::string::npos)
      << read.document.summary;
}

// "true" is neither of the two accepted values, so it sets no flag and is counted. "no" is a valid
// answer that leaves its flag clear, so it isn't counted, and the total is 1 rather than 2.
TEST(LiftReaderTest, AFlagTraitOfAnotherValueIsCounted) {
  const Read read = ReadOf(Lift("<entry><lexical-unit><form lang=\"de\"><text>tun</text></form></lexical-unit>"
                                "<trait name=\"Strong verb\" value=\"true\"/><trait name=\"Impersonal\" "
                                "value=\"no\"/></entry>"));
  ASSERT_EQ(read.image.entries.size(), 1u);
  EXPECT_EQ(read.image.entries[0].Flags, 0);
  EXPECT_NE(read.document.summary.find("not used: flag trait neither yes nor no 1"), std::string::npos)
      << read.document.summary;
}

// The name is enough even with empty text, whatever its case. Otherwise the text decides: a byte
// order mark, a comment and the XML declaration may stand before the root element, but the word
// lift inside another document, or a lift tag further along a line, doesn't count, and the format
// falls back to tsv.
TEST(LiftReaderTest, ImportTellsLiftByNameOrText) {
  const std::string lift = Lift("");
  EXPECT_EQ(tools::ImportFormatOf("in.txt", lift).name, "lift");
  EXPECT_EQ(tools::ImportFormatOf("-", "\xEF\xBB\xBF<!-- made by a program -->\n" + lift).name, "lift");
  EXPECT_EQ(tools::ImportFormatOf("dict.LIFT", "").name, "lift");
  EXPECT_EQ(tools::ImportFormatOf("-", "<html><body>lift</body></html>").name, "tsv");
  EXPECT_EQ(tools::ImportFormatOf("-", "#\t<lift>").name, "tsv");
}

// The format's own examples (LIFT 0.12): every entry imported or named.
TEST(LiftReaderTest, FormatsOwnExamplesImportWithEveryEntryAccountedFor) {
  struct Example {
    const char* file;
    std::size_t imported;
    std::vector<std::string> named;  // the entries skipped and named
    std::string first_verb;
  };
  const std::vector<Example> examples = {
      {"hugal-ideal.lift", 5, {}, "hugal"},  // a decomposed "a\u0301" among them
      {"subsenses.lift", 1, {}, "opon"},
      {"fields-any-order.lift", 0, {"(no lexical-unit, id or guid)"}, ""},
      {"dates.lift", 1, {}, "srapa"},  // the other is dateDeleted
      {"full-entry.lift", 1, {}, "abat"},
      {"multiple-forms.lift", 0, {"j\xC9\x94\xCC\x83" "de\xCC\x83\xCC\x80"}, ""},
  };
  for (const auto& example : examples) {
    SCOPED_TRACE(example.file);
    // The path starts from the source directory set by the build, so the test runs from any
    // working directory. Binary mode keeps the bytes as they are on platforms that would translate
    // line ends.
    std::ifstream file(std::string(VERBED_SOURCE_DIR) + "/tests/tools/data/lift/examples/" + example.file,
                       std::ios::binary);
    ASSERT_TRUE(file) << "missing";
    // The extra parentheses around the first iterator are needed: without them the line would
    // declare a function named text.
    const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // No languages are given, as these files differ in theirs, so the reader has to choose them
    // for each file.
    const Read read = ReadOf(text, tools::ImportSettings{});
    ASSERT_TRUE(read.document.issues.empty()) << read.document.issues.front().message;
    EXPECT_EQ(read.image.entries.size(), example.imported);
    std::vector<std::string> named;
    for (const auto& skip : read.document.skipped) named.push_back(skip.field);
    // Compares the names in order as well as in number, so an entry left out under another name
    // fails too.
    EXPECT_EQ(named, example.named);
    // first_verb is empty for the files that import nothing. The count above doesn't stop the test
    // on failure, so at() is used here: it throws on an empty list where [] would be undefined.
    if (!example.first_verb.empty()) {
      EXPECT_EQ(read.image.entries.at(0).Verb.substr(0, example.first_verb.size() + 1), example.first_verb + " ");
    }
  }
}

}  // namespace
