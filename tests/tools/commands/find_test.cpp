// find and stats: the filters, the flag syntax, the three outputs and the
// figures, on small dictionaries.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "tests/tools/tool_fixture.h"
#include "tools/commands/flag_spec.h"
#include "tools/model/cp437_codec.h"

namespace {

// The fixture's folder, entries and runs of the tool.
using namespace tools_test;

// Each row goes through ParseFlagSpec once. Letters map to bits in alphabetical order, A being
// 0x0001 and N 0x2000, and N is the last one taken: "+O" is refused.
TEST(FlagSpecTest, TakesSignedLettersAndRefusesTheRest) {
  struct Case {
    const char* text;
    // For a refused row the two masks are placeholders: they are compared only when a spec comes
    // back.
    bool valid;
    uint16_t set, clear;
  };
  // "+AB-CD" gives set 0x0001 | 0x0002 = 0x0003 and clear 0x0004 | 0x0008 = 0x000C. Letters
  // without a sign count as set, a repeated sign changes nothing, and the same letter on both
  // sides is refused in either order and case, as in "-a+A".
  const Case cases[] = {
      {"+A", true, 0x0001, 0},        {"-C", true, 0, 0x0004},          {"+A-C", true, 0x0001, 0x0004},
      {"+AB-CD", true, 0x0003, 0x000C}, {"AB", true, 0x0003, 0},        {"a-c", true, 0x0001, 0x0004},
      {"-C+A", true, 0x0001, 0x0004}, {"+N", true, 0x2000, 0},          {"+A+A", true, 0x0001, 0},
      {"++A--B", true, 0x0001, 0x0002},
      {"", false, 0, 0},              {"+", false, 0, 0},               {"+-", false, 0, 0},
      {"+O", false, 0, 0},            {"+A-A", false, 0, 0},            {"-a+A", false, 0, 0},
      {"+A C", false, 0, 0},          {"+1", false, 0, 0},              {"+\xC3\x84", false, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    std::string error;
    const auto spec = tools::ParseFlagSpec(c.text, error);
    // An assertion and not an expectation, because the branch below reads the spec or the error
    // according to this result.
    ASSERT_EQ(spec.has_value(), c.valid) << error;
    if (spec) {
      EXPECT_EQ(spec->set, c.set);
      EXPECT_EQ(spec->clear, c.clear);
    } else {
      // A refusal must bring a message, since callers have nothing else to show the user.
      EXPECT_FALSE(error.empty());
    }
  }
}

TEST(FlagSpecTest, MatchesOnTheBitsItNames) {
  std::string error;
  const auto spec = tools::ParseFlagSpec("+A-C", error);
  ASSERT_TRUE(spec);
  EXPECT_TRUE(spec->Matches(0x0001));
  // B and bits 14 and 15 are not named by "+A-C", so they must not matter. The sum 0xC003 is above
  // the int16_t range, hence the cast to the signed type the flags are stored in.
  EXPECT_TRUE(spec->Matches(static_cast<int16_t>(0x0001 | 0x0002 | 0x4000 | 0x8000)));
  // 0x0005 is A and C together: A alone would match, but C has to be clear.
  EXPECT_FALSE(spec->Matches(0x0005));
  EXPECT_FALSE(spec->Matches(0x0000));
  // -1 has all sixteen bits set, C among them.
  EXPECT_FALSE(spec->Matches(-1));
}

// Entries: 1 gehen (A B, note), 2 ärgern (C), 3 ~essen (deleted, A C),
// 4 Haben (B, shares the note of 1), 5 sehen (none, definition with "go").
tools::DataImage FindFixture() {
  // The numbers after the flags are the note's start, counted from 1, and its length. "Perfekt mit
  // sein." fills bytes 1 to 17, so the second note starts at 18 and runs for 11 bytes.
  return Image({Entry("gehen", 0x0003, 1, 17, "to go"), Entry("\x84rgern", 0x0004, 18, 11, "to annoy"),
                Entry("~essen", 0x0005, 0, 0, "to eat"), Entry("Haben", 0x0002, 1, 17, "to have"),
                Entry("sehen", 0, 0, 0, "to see, to go and look")},
               "Perfekt mit sein.\x8E" "rger: Zorn");
}

// The entry numbers of find's json listing.
std::vector<std::size_t> Numbers(const std::string& json) {
  // The listing is searched as text, so this relies on "entry" being the first member of each
  // object, written without blanks. std::stoul stops at the first character that is no digit,
  // which lets it take the whole rest of the text.
  std::vector<std::size_t> out;
  constexpr std::string_view kKey = "{\"entry\":";
  for (std::size_t at = json.find(kKey); at != std::string::npos; at = json.find(kKey, at + 1))
    out.push_back(std::stoul(json.substr(at + kKey.size())));
  return out;
}

// Each row runs the tool twice, once for the listing and once with --count, so that both outputs
// must agree on the same filter. Filters given together must all hold: "go" finds 1 and 5, and
// "-A" then leaves 5.
TEST(FindTest, EveryFilterAndTheirCombinations) {
  struct Case {
    std::vector<std::string> args;
    std::vector<std::size_t> want;
  };
  // "hen$" can match only if the blanks that pad the stored verb are gone before the search. "-AB"
  // wants both letters clear, which leaves 2 (C only) and 5 (no flags).
  const Case cases[] = {
      {{}, {1, 2, 3, 4, 5}},
      {{"--verb", "hen$"}, {1, 5}},
      {{"--verb", "^h"}, {}},
      {{"--verb", "^h", "-i"}, {4}},
      {{"--verb", "^\xC3\xA4"}, {2}},          // ä: the glyph of byte 0x84
      {{"--verb", "^\xC3\x84", "-i"}, {2}},    // Ä matches ä without case
      {{"--verb", "^\\w+$"}, {1, 2, 4, 5}},    // \w takes ä, not "~"
      {{"--verb", "essen"}, {3}},
      {{"--verb", "^~"}, {3}},
      {{"--text", "go"}, {1, 5}},              // the definition
      {{"--text", "sein"}, {1, 4}},            // the note, shared
      {{"--text", "^\xC3\x84rger"}, {2}},      // Ä (byte 0x8E) in the note
      {{"--text", "\\.$"}, {1, 4}},
      {{"--text", "^Perfekt$"}, {}},
      {{"--flags", "+A"}, {1, 3}},
      {{"--flags", "+A-C"}, {1}},
      {{"--flags", "-AB"}, {2, 5}},
      {{"--flags", "b"}, {1, 4}},
      {{"--deleted"}, {3}},
      {{"--no-deleted"}, {1, 2, 4, 5}},
      {{"--no-deleted", "--flags", "+A"}, {1}},
      {{"--text", "go", "--flags", "-A"}, {5}},
      {{"--verb", "e", "--text", "go", "--flags", "+B", "--no-deleted"}, {1}},
  };
  TempFolder folder;
  WriteFiles(folder, FindFixture());
  for (const auto& c : cases) {
    std::string shown;
    for (const auto& a : c.args) shown += " " + a;
    SCOPED_TRACE(shown);
    std::vector<std::string> args = {"-C", folder.path(), "find", "--format=json"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const auto result = RunTool(args);
    // The status tells a search without matches (1) from one with matches (0); errors have 2, as
    // tested below.
    EXPECT_EQ(result.status, c.want.empty() ? 1 : 0) << result.err;
    EXPECT_EQ(Numbers(result.out), c.want);

    // The vector is filled anew, because the first run's --format=json may not stand beside
    // --count.
    args = {"-C", folder.path(), "find", "--count"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const auto counted = RunTool(args);
    EXPECT_EQ(counted.status, c.want.empty() ? 1 : 0);
    // With no match the count is still printed, as "0", while the status is 1.
    EXPECT_EQ(counted.out, std::to_string(c.want.size()) + "\n");
  }
}

TEST(FindTest, ErrorsHaveStatus2) {
  TempFolder folder;
  WriteFiles(folder, FindFixture());
  // Broken patterns, a letter past N, an empty flag text, options that exclude each other, an
  // unknown format, a byte that is not UTF-8, a width of zero and a stray argument.
  const std::vector<std::vector<std::string>> cases = {
      {"--verb", "("},       {"--text", "[a"},          {"--flags", "+Z"},       {"--flags", ""},
      {"--deleted", "--no-deleted"}, {"--format", "xml"}, {"--count", "--format", "tsv"},
      {"--verb", "\xFF"},     {"--width", "0"},          {"extra"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args = {"-C", folder.path(), "find"};
    args.insert(args.end(), c.begin(), c.end());
    const auto result = RunTool(args);
    EXPECT_EQ(result.status, 2) << c[0] << " " << result.err;
    EXPECT_TRUE(result.out.empty()) << c[0];
    EXPECT_FALSE(result.err.empty());
  }
  TempFolder empty;
  EXPECT_EQ(RunTool({"-C", empty.path(), "find"}).status, 2) << "no data files";
}

// Counts UTF-8 characters by skipping continuation bytes (binary 10xxxxxx): "ä" is C3 A4, and only
// C3 counts. This equals screen columns as long as each character is one column wide.
std::size_t Columns(const std::string& line) {
  std::size_t n = 0;
  for (const char c : line)
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++n;
  return n;
}

TEST(FindTest, TheTableFitsTheWidthAndShowsNoRawControlBytes) {
  TempFolder folder;
  auto image = FindFixture();
  // Escape sequences and other controls in every text field, byte 0 too.
  image.entries.push_back(Entry("\x1B[2Jwipe", 0, 1, 17, std::string("def\x1B]0;title\x07\0x", 16)));
  // The verb's text takes 8 bytes, so index 10 lies in the padding behind it: a zero byte there
  // must not reach the output either.
  image.entries.back().Verb[10] = '\0';
  WriteFiles(folder, image);
  for (const std::size_t width : {1u, 12u, 30u, 45u, 80u, 132u, 400u}) {
    SCOPED_TRACE(width);
    const auto result = RunTool({"-C", folder.path(), "find", "--width", std::to_string(width)});
    ASSERT_EQ(result.status, 0) << result.err;
    std::istringstream lines(result.out);
    std::string line;
    std::size_t rows = 0;
    std::size_t widest = 0;
    while (std::getline(lines, line)) {
      ++rows;
      EXPECT_LE(Columns(line), width) << line;
      widest = std::max(widest, Columns(line));
      // std::getline has taken the line ends away, so whatever is left below 0x20 would be a raw
      // control byte from the data.
      for (const char c : line) EXPECT_GE(static_cast<unsigned char>(c), 0x20) << line;
    }
    // The row count holds at every width, 1 included: a long row is cut and not wrapped.
    EXPECT_EQ(rows, 7u) << "a header and six entries";
    if (width >= 80) {
      EXPECT_NE(result.out.find("Perfekt mit sein."), std::string::npos);
    }
    if (width == 400) {
      // These three bytes are the ellipsis U+2026, the mark of a cut text.
      EXPECT_EQ(result.out.find("\xE2\x80\xA6"), std::string::npos) << "nothing cut";
    }
    if (width == 45) {
      EXPECT_NE(result.out.find("\xE2\x80\xA6"), std::string::npos) << "a cut shows";
    }
    if (width >= 30) {
      // Byte 0x1B has the glyph U+2190, a left arrow, in code page 437. The rest of the sequence
      // stays readable as plain text.
      EXPECT_NE(result.out.find("\xE2\x86\x90[2J"), std::string::npos) << "ESC as its glyph";
    }
  }
}

TEST(FindTest, JsonAndTsvCarryTheWholeTexts) {
  TempFolder folder;
  WriteFiles(folder, FindFixture());
  const auto json = RunTool({"-C", folder.path(), "find", "--format=json", "--flags", "+C"});
  ASSERT_EQ(json.status, 0) << json.err;
  const auto parsed = nlohmann::json::parse(json.out);
  ASSERT_EQ(parsed.size(), 2u);
  EXPECT_EQ(parsed[0]["entry"], 2);
  EXPECT_EQ(parsed[0]["verb"], "\xC3\xA4rgern");
  EXPECT_EQ(parsed[0]["note"], "\xC3\x84rger: Zorn");
  EXPECT_EQ(parsed[0]["deleted"], false);
  EXPECT_EQ(parsed[1]["verb"], "~essen");
  EXPECT_EQ(parsed[1]["deleted"], true);
  EXPECT_EQ(parsed[1]["letters"], "AC");
  // A search without matches still writes a valid, empty array, so a reader can parse the output
  // whatever the status.
  const auto none = RunTool({"-C", folder.path(), "find", "--format=json", "--verb", "xyz"});
  EXPECT_EQ(none.status, 1);
  EXPECT_EQ(nlohmann::json::parse(none.out).size(), 0u);
}

TEST(StatsTest, CountsEntriesFlagsAndWindows) {
  TempFolder folder;
  // Windows: 1 and 4 the same (shared), 2 overlaps 5, 6 past the end of the
  // file, 3 none; bytes 29 to 33 shown by none.
  WriteFiles(folder, Image({Entry("gehen", 0x0003, 1, 10, "to go"), Entry("sehen", 0x0001, 12, 8),
                            Entry("~alt", 0x0004, 0, 0), Entry("", 0, 1, 10), Entry("longest verb here", 0, 15, 10),
                            Entry("x", 0, 40, 5, "a definition")},
                           std::string(33, 'n'), "tl"));
  const auto result = RunTool({"-C", folder.path(), "stats", "--format=json"});
  ASSERT_EQ(result.status, 0) << result.err;
  const auto s = nlohmann::json::parse(result.out);
  EXPECT_EQ(s["entries"], 6);
  EXPECT_EQ(s["blank"], 1);
  EXPECT_EQ(s["deleted"], 1);
  EXPECT_EQ(s["tail_bytes"], 2);
  // A is set in entries 1 and 2. The one C below belongs to "~alt", so entries marked deleted are
  // counted too.
  EXPECT_EQ(s["flags"]["A"]["entries"], 2);
  EXPECT_EQ(s["flags"]["A"]["name"], "Strong verb");
  EXPECT_EQ(s["flags"]["C"]["entries"], 1);
  EXPECT_EQ(s["flags"]["N"]["entries"], 0);
  EXPECT_EQ(s["notes"]["bytes"], 33);
  EXPECT_EQ(s["notes"]["shown"], 10 + 13);  // 1..10 and 12..24
  // Byte 11 and bytes 25 to 33 lie in no window: 1 + 9 = 10, and 23 + 10 gives the 33 bytes of the
  // file.
  EXPECT_EQ(s["notes"]["unshown"], 10);
  // Entries 1, 2, 4 and 5. Entry 3 has no window, and that of entry 6 starts at 40, behind the
  // last byte.
  EXPECT_EQ(s["windows"]["with_note"], 4);
  // Both figures count entries, not pairs: 1 and 4 share, 2 and 5 overlap, and an identical window
  // is not counted as an overlap.
  EXPECT_EQ(s["windows"]["shared"], 2);
  EXPECT_EQ(s["windows"]["overlapping"], 2);
  EXPECT_EQ(s["longest"]["verb"]["entry"], 5);
  EXPECT_EQ(s["longest"]["verb"]["length"], 17);
  EXPECT_EQ(s["longest"]["definition"]["text"], "a definition");
  EXPECT_EQ(s["longest"]["note"]["length"], 10);

  const auto text = RunTool({"-C", folder.path(), "stats"});
  ASSERT_EQ(text.status, 0);
  EXPECT_NE(text.out.find("entries: 6 (1 blank, 1 marked deleted)"), std::string::npos) << text.out;
  EXPECT_NE(text.out.find("notes file: 33 bytes, 23 shown by some entry, 10 by none"), std::string::npos);
  EXPECT_NE(text.out.find("2 share their window with another, 2 overlap another"), std::string::npos);
}

// Windows that only touch (one ends where the next begins) do not overlap;
// one byte in common does, from either side.
TEST(StatsTest, WindowsOverlapOnlyWhenTheyShareAByte) {
  struct Case {
    int32_t second_start;
    int overlapping;
  };
  // The first window is bytes 1 to 5. A start of 6 only touches it, 5 has byte 5 in common and
  // counts both entries, and 7 leaves byte 6 between them.
  for (const Case& c : {Case{6, 0}, Case{5, 2}, Case{7, 0}}) {
    SCOPED_TRACE(c.second_start);
    TempFolder folder;
    WriteFiles(folder, Image({Entry("a", 0, 1, 5), Entry("b", 0, c.second_start, 5)}, std::string(20, 'n')));
    const auto result = RunTool({"-C", folder.path(), "stats", "--format=json"});
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(nlohmann::json::parse(result.out)["windows"]["overlapping"], c.overlapping);
  }
}

}  // namespace
