// verbed to LIFT or MDF and back: the same entries as readers see them (the
// verbs, the flags, the definitions and the note texts), on the sample and
// on random dictionaries.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "editor/verb_flags.h"
#include "tests/tools/format_fixture.h"
#include "tests/tools/tool_fixture.h"
#include "tools/formats/export_formats.h"
#include "tools/formats/tsv_format.h"
#include "tools/model/import_builder.h"
#include "tools/model/reader_text.h"

namespace {

struct Seen {
  std::string verb, definition, note;
  int flags = 0;
  bool operator==(const Seen&) const = default;
};

// An entry as the LIFT and MDF exports show it; `flag_bits` the flags they
// carry (LIFT names A to N only).
Seen SeenOf(const tools::DataImage& image, const editor::VerbRecord& record, int flag_bits) {
  const tools::Cp437Codec codec;
  return {tools::ReaderText(record.Verb, codec), tools::ReaderText(record.Definition, codec),
          tools::ReaderText(image.NoteOf(record), codec), static_cast<uint16_t>(record.Flags) & flag_bits};
}

struct Format {
  const char* name;
  int flag_bits;
};
constexpr Format kFormats[] = {{"lift", editor::kFlagBits}, {"mdf", 0xFFFF}};

// Every entry the export shows comes back as it was shown, in order; one
// whose shown verb begins with "~" (a deleted mark once its blanks are
// gone) is named as skipped instead.
void ExpectRoundTrip(const tools::DataImage& image, const Format& format) {
  SCOPED_TRACE(format.name);
  const tools::Cp437Codec codec;
  const std::string text = tools_test::Exported(format.name, image);
  const tools::ExportFormat& reader = tools::ImportFormatOf("-", text);
  ASSERT_EQ(reader.name, format.name);
  tools::ImportDocument document = reader.read(text, codec, {});
  const tools::DataImage back = tools::BuildImage(document);
  ASSERT_TRUE(document.issues.empty()) << document.issues.front().line << ": " << document.issues.front().message;
  std::vector<Seen> expected, refused;
  for (const auto& record : image.entries) {
    if (!tools::IsReadersEntry(record)) continue;
    Seen seen = SeenOf(image, record, format.flag_bits);
    (seen.verb[0] == '~' ? refused : expected).push_back(std::move(seen));
  }
  std::vector<Seen> got;
  for (const auto& record : back.entries) got.push_back(SeenOf(back, record, format.flag_bits));
  ASSERT_EQ(got.size(), expected.size());
  for (std::size_t i = 0; i < got.size(); ++i) {
    SCOPED_TRACE("entry " + std::to_string(i + 1) + ": " + expected[i].verb);
    EXPECT_EQ(got[i].verb, expected[i].verb);
    EXPECT_EQ(got[i].flags, expected[i].flags);
    EXPECT_EQ(got[i].definition, expected[i].definition);
    EXPECT_EQ(got[i].note, expected[i].note);
  }
  ASSERT_EQ(document.skipped.size(), refused.size());
  for (std::size_t i = 0; i < refused.size(); ++i) EXPECT_EQ(document.skipped[i].field, refused[i].verb);
}

TEST(LexiconRoundTripTest, SampleComesBack) {
  std::ifstream file(std::string(VERBED_SOURCE_DIR) + "/examples/sample.tsv", std::ios::binary);
  const std::string sample((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  tools::ImportDocument document = tools::ReadTsv(sample, tools::Cp437Codec());
  const tools::DataImage image = tools::BuildImage(document);
  ASSERT_TRUE(document.issues.empty());
  ASSERT_GT(image.entries.size(), 20u);
  for (const auto& format : kFormats) ExpectRoundTrip(image, format);
}

// Any byte, often the ones that matter to the formats: blanks (also at the
// ends and in runs), zero bytes, markup, backslashes and brackets, the
// bytes whose glyphs stand for line ends and tabs.
std::string RandomText(std::mt19937& random, std::size_t most) {
  static constexpr char kSpecial[] = " \0<>&\"\\[]~\t\r\n;=";
  std::string text(std::uniform_int_distribution<std::size_t>(0, most)(random), ' ');
  for (char& c : text) {
    const auto pick = random() % 3;
    c = pick == 0 ? kSpecial[random() % (sizeof kSpecial - 1)] : static_cast<char>(random() % 256);
  }
  return text;
}

TEST(LexiconRoundTripTest, RandomDictionariesComeBack) {
  std::mt19937 random(20261226);
  for (int round = 0; round < 200; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    tools::DataImage image;
    image.notes = RandomText(random, 400);
    const auto count = random() % 14;
    for (std::size_t i = 0; i < count; ++i) {
      editor::VerbRecord r;
      r.SetVerb(RandomText(random, 24));
      if (random() % 6 == 0) r.Verb[0] = '~';
      r.SetDefinition(RandomText(random, 64));
      r.Flags = static_cast<int16_t>(random());
      r.NoteStart = static_cast<int32_t>(random() % 7 == 0 ? random() : random() % 420);
      r.NoteLength = static_cast<int16_t>(random() % 7 == 0 ? random() : random() % 90);
      image.entries.push_back(r);
    }
    for (const auto& format : kFormats) ExpectRoundTrip(image, format);
    if (HasFatalFailure()) return;
  }
}

// Damaged LIFT and MDF files: the readers never misbehave (the sanitizer
// build runs this too), every row they give fits the data files, and the
// summary's count of imported entries is the rows'.
TEST(LexiconRoundTripTest, DamagedFilesAreReadSafely) {
  static constexpr char kSpecial[] = "<>&\"'/=\\\n \t[]~";
  static const std::string kPieces[] = {"<entry>", "</entry>", "<sense>", "<form lang=\"de\">", "<text>", "</text>",
                                        "\\lx ", "\\de ", "\\sn ", "\\zflags ", "\xCC\x81", "\xE2\x82\xAC", "&amp;",
                                        "<![CDATA[x]]>", "<!-- c -->", "\xFF"};
  std::mt19937 random(261226);
  const tools::Cp437Codec codec;
  for (int round = 0; round < 400; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    tools::DataImage image;
    image.notes = RandomText(random, 200);
    for (std::size_t i = 0, count = random() % 6; i < count; ++i) {
      editor::VerbRecord r;
      r.SetVerb(RandomText(random, 24));
      r.SetDefinition(RandomText(random, 64));
      r.Flags = static_cast<int16_t>(random());
      r.NoteStart = static_cast<int32_t>(random() % 220);
      r.NoteLength = static_cast<int16_t>(random() % 60);
      image.entries.push_back(r);
    }
    const Format& format = kFormats[round % 2];
    std::string text = tools_test::Exported(format.name, image);
    for (std::size_t damage = 0, count = 1 + random() % 4; damage < count && !text.empty(); ++damage) {
      const std::size_t at = random() % text.size();
      switch (random() % 4) {
        case 0: text[at] = kSpecial[random() % (sizeof kSpecial - 1)]; break;
        case 1: text.insert(at, kPieces[random() % std::size(kPieces)]); break;
        case 2: text.erase(at, random() % 12); break;
        default: text.insert(at, text.substr(random() % text.size(), random() % 40)); break;
      }
    }
    tools::ImportDocument document = tools::FindExportFormat(format.name)->read(text, codec, {});
    const tools::DataImage back = tools::BuildImage(document);
    for (const auto& row : document.rows) {
      EXPECT_LE(row.verb.size(), editor::VerbRecord::kVerbSize);
      EXPECT_LE(row.definition.size(), editor::VerbRecord::kDefinitionSize);
      EXPECT_LE(row.note.size(), 32767u);
      ASSERT_FALSE(row.verb.empty());
      EXPECT_NE(row.verb[0], '~');
    }
    if (!document.summary.empty()) {
      std::size_t read = 0, imported = 0;
      ASSERT_EQ(std::sscanf(document.summary.c_str(), "%zu entr%*[a-z] read, %zu imported", &read, &imported), 2)
          << document.summary;
      EXPECT_EQ(imported, document.rows.size());
      EXPECT_LE(imported + document.skipped.size(), read);
    }
    if (HasFailure()) return;
  }
}

}  // namespace
