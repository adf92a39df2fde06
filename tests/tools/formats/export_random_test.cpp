// Random data files through the csv, lift and html writers, and random
// damage to a csv file through its reader: the csv always comes back, the
// markup is always well-formed (and LIFT valid), the reader never
// misbehaves.
#include <gtest/gtest.h>
#include <libxml/HTMLparser.h>
#include <libxml/parser.h>
#include <libxml/relaxng.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <random>
#include <string>

#include "tests/tools/format_fixture.h"
#include "tests/tools/tool_fixture.h"
#include "tools/formats/csv_format.h"

namespace {

// Bytes that matter to the formats come often: markup, quotes, commas,
// blanks, zero bytes, backslashes, line ends, formula starts.
std::string RandomText(std::mt19937& random, std::size_t most) {
  // The string holds a zero byte in its middle, so its length comes from sizeof. The minus 1 drops
  // only the closing zero, and the inner one can still be picked.
  static constexpr char kSpecial[] = "<>&\"',; \0\\\r\n\t=+-@~]";
  std::string text(std::uniform_int_distribution<std::size_t>(0, most)(random), ' ');
  for (char& c : text) {
    const auto pick = random() % 4;
    c = pick == 0 ? kSpecial[random() % (sizeof kSpecial - 1)] : static_cast<char>(random() % 256);
  }
  return text;
}

// Fields are filled with little regard for sense, so the writers meet windows outside the notes,
// stray flag bits and deleted entries. The order of the draws is part of the test data: one draw
// more or less changes every later image of the same seed.
tools::DataImage RandomImage(std::mt19937& random) {
  tools::DataImage image;
  image.notes = RandomText(random, 300);
  const auto count = random() % 12;
  for (std::size_t i = 0; i < count; ++i) {
    editor::VerbRecord r;
    r.SetVerb(RandomText(random, 24));
    // About one entry in five surely begins with the deleted mark; random text alone would rarely
    // give one.
    if (random() % 5 == 0) r.Verb[0] = '~';
    r.SetDefinition(RandomText(random, 64));
    r.Flags = static_cast<int16_t>(random());
    // The notes have at most 300 bytes, so even the common range of 0 to 319 can start past their
    // end. One time in six the start is any 32-bit value, negative ones included.
    r.NoteStart = static_cast<int32_t>(random() % 6 == 0 ? random() : random() % 320);
    r.NoteLength = static_cast<int16_t>(random() % 6 == 0 ? random() : random() % 80);
    image.entries.push_back(r);
  }
  // The fields above take 24 + 64 + 2 + 4 + 2 = 96 bytes, so a tail of at most 95 is always less
  // than one more record.
  if (random() % 3 == 0) image.tail = RandomText(random, 95);
  return image;
}

struct DocFree {
  void operator()(xmlDocPtr doc) const { xmlFreeDoc(doc); }
};

TEST(ExportRandomTest, RandomDataComesBackAndGivesWellFormedMarkup) {
  const tools::Cp437Codec codec;
  const std::filesystem::path schema_path =
      std::filesystem::path(VERBED_SOURCE_DIR) / "tests" / "tools" / "data" / "lift" / "lift.rng";
  xmlRelaxNGPtr schema = nullptr;
  // Where the schema file is absent, the pointer stays null and the rounds check the LIFT for
  // well-formedness only.
  if (std::filesystem::exists(schema_path)) {
    std::unique_ptr<xmlRelaxNGParserCtxt, decltype(&xmlRelaxNGFreeParserCtxt)> parser(
        xmlRelaxNGNewParserCtxt(schema_path.c_str()), xmlRelaxNGFreeParserCtxt);
    schema = xmlRelaxNGParse(parser.get());
  }
  // The seed is fixed, so a failing round named by the trace fails again on the next run.
  std::mt19937 random(20261223);
  for (int round = 0; round < 300; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    const tools::DataImage image = RandomImage(random);

    tools::ImportDocument document = tools::ReadCsv(tools_test::Exported("csv", image), codec);
    // The issues are checked after the build, so one added by either step would fail the round.
    const tools::DataImage back = tools::BuildImage(document);
    ASSERT_TRUE(document.issues.empty()) << document.issues.front().line << ": " << document.issues.front().message;
    // The comparison sits inside ASSERT_TRUE, so a failure does not print binary data.
    ASSERT_TRUE(back.VerbListBytes() == image.VerbListBytes());
    ASSERT_TRUE(back.notes == image.notes);

    const std::string lift = tools_test::Exported("lift", image);
    // The length is passed along, so a zero byte in the text would not end it early. The parser
    // prints no errors, and a null document is the sign of bad markup.
    std::unique_ptr<xmlDoc, DocFree> xml(xmlReadMemory(lift.data(), static_cast<int>(lift.size()), "x.lift", nullptr,
                                                       XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING));
    ASSERT_TRUE(xml) << "LIFT not well-formed";
    if (schema != nullptr) {
      std::unique_ptr<xmlRelaxNGValidCtxt, decltype(&xmlRelaxNGFreeValidCtxt)> validation(
          xmlRelaxNGNewValidCtxt(schema), xmlRelaxNGFreeValidCtxt);
      ASSERT_EQ(xmlRelaxNGValidateDoc(validation.get(), xml.get()), 0) << lift;
    }

    const std::string page = tools_test::Exported("html", image);
    std::unique_ptr<xmlDoc, DocFree> html(htmlReadMemory(page.data(), static_cast<int>(page.size()), "x.html",
                                                         "UTF-8", HTML_PARSE_NONET | HTML_PARSE_NOERROR |
                                                                      HTML_PARSE_NOWARNING));
    ASSERT_TRUE(html);
  }
  // Each round's validation context refers to the schema, so it is freed only after the last
  // round.
  xmlRelaxNGFree(schema);
}

// Bytes changed, cut out or put in: the reader reports or reads, and what
// it reads builds.
TEST(ExportRandomTest, DamagedCsvIsReadOrReported) {
  const tools::Cp437Codec codec;
  std::mt19937 random(4180);
  for (int round = 0; round < 2000; ++round) {
    std::string csv = tools_test::Exported("csv", RandomImage(random));
    const auto edits = 1 + random() % 4;
    // An erase can empty the text, and the modulo by its size would then divide by zero.
    for (std::size_t e = 0; e < edits && !csv.empty(); ++e) {
      const std::size_t at = random() % csv.size();
      switch (random() % 3) {
        // The index runs from 0 to 5 over quote, comma, CR, LF, backslash and x, and never reaches
        // the closing zero.
        case 0: csv[at] = "\",\r\n\\x"[random() % 6]; break;
        // Near the end fewer bytes may be left than asked for; erase then takes what there is.
        case 1: csv.erase(at, 1 + random() % 8); break;
        default: csv.insert(at, 1, static_cast<char>(random() % 256)); break;
      }
    }
    tools::ImportDocument document = tools::ReadCsv(csv, codec);
    // The image is built even when the reader reported issues, so the builder has to cope with a
    // partly read document too.
    const tools::DataImage image = tools::BuildImage(document);
    for (const auto& issue : document.issues) ASSERT_FALSE(issue.message.empty());
    if (document.issues.empty()) {
      ASSERT_LE(image.tail.size(), 95u);
    }
  }
}

}  // namespace
