// The LIFT export: valid against the published schema whatever the data
// holds, and saying what the entry screen says.
#include "tools/formats/lift_format.h"
#include "tools/model/language_tag.h"

#include <gtest/gtest.h>
#include <libxml/parser.h>
#include <libxml/relaxng.h>
#include <libxml/tree.h>
#include <libxml/xpath.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "tests/tools/format_fixture.h"
#include "tests/tools/tool_fixture.h"
#include "tests/tools/xml_query.h"
#include "tools/formats/tsv_format.h"
#include "tools/model/import_builder.h"

namespace {

using tools_test::Doc;
using tools_test::Entry;
using tools_test::Select;
using tools_test::Image;

// The published schema, kept in the repository with its licence.
const std::filesystem::path kSchema =
    std::filesystem::path(VERBED_SOURCE_DIR) / "tests" / "tools" / "data" / "lift" / "lift.rng";

Doc Parse(const std::string& xml) {
  return Doc(xmlReadMemory(xml.data(), static_cast<int>(xml.size()), "export.lift", nullptr,
                           XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING));
}

class LiftSchema {
 public:
  LiftSchema() {
    std::unique_ptr<xmlRelaxNGParserCtxt, decltype(&xmlRelaxNGFreeParserCtxt)> parser(
        xmlRelaxNGNewParserCtxt(kSchema.c_str()), xmlRelaxNGFreeParserCtxt);
    schema_ = xmlRelaxNGParse(parser.get());
  }
  ~LiftSchema() { xmlRelaxNGFree(schema_); }
  LiftSchema(const LiftSchema&) = delete;
  LiftSchema& operator=(const LiftSchema&) = delete;
  bool loaded() const { return schema_ != nullptr; }
  bool Valid(xmlDocPtr doc) const {
    std::unique_ptr<xmlRelaxNGValidCtxt, decltype(&xmlRelaxNGFreeValidCtxt)> context(
        xmlRelaxNGNewValidCtxt(schema_), xmlRelaxNGFreeValidCtxt);
    return xmlRelaxNGValidateDoc(context.get(), doc) == 0;
  }

 private:
  xmlRelaxNGPtr schema_ = nullptr;
};

tools::DataImage SampleImage() {
  std::ifstream in(std::string(VERBED_SOURCE_DIR) + "/examples/sample.tsv", std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  tools::ImportDocument document = tools::ReadTsv(text, tools::Cp437Codec());
  tools::DataImage image = tools::BuildImage(document);
  EXPECT_TRUE(document.issues.empty());
  return image;
}

TEST(LiftFormatTest, ValidAgainstTheSchemaWhateverTheDataHolds) {
  if (!std::filesystem::exists(kSchema)) GTEST_SKIP() << "the LIFT schema is not beside the checkout: " << kSchema;
  const LiftSchema schema;
  ASSERT_TRUE(schema.loaded()) << kSchema;
  const std::vector<std::pair<const char*, tools::DataImage>> cases = {
      {"sample", SampleImage()},
      {"awkward", tools_test::AwkwardImage()},
      {"empty", Image({}, "")},
      {"only left-out entries", Image({Entry("~weg", 3), Entry("", 7, 0, 0, "def")}, "")},
      {"no definition, no note", Image({Entry("sein")}, "")},
  };
  const std::vector<tools::ExportSettings> languages = {{}, {"gsw-CH", "en-GB"}, {"x-verbs", "fr"}};
  for (const auto& [name, image] : cases) {
    for (const auto& language : languages) {
      SCOPED_TRACE(std::string(name) + " " + language.lang + "/" + language.meta_lang);
      const std::string lift = tools_test::Exported("lift", image, language);
      const Doc doc = Parse(lift);
      ASSERT_TRUE(doc) << "not well-formed";
      EXPECT_TRUE(schema.Valid(doc.get()));
    }
  }
}

TEST(LiftFormatTest, EntriesCarryTheVerbDefinitionNoteAndSetFlags) {
  const tools::DataImage image = Image(
      {
          Entry("gehen", 1 | 2 | 1024, 1, 23, "to go  "),
          Entry("~weg", 1, 0, 0, "deleted, left out"),
          Entry("  ", 0, 0, 0, "blank verb, left out"),
          Entry("fa\x84hrt <&> \"x\"", static_cast<int16_t>(0xC000 | 8192), 25, 13, std::string("a\0b", 3)),
          Entry("sein", 0, 200, 5, ""),
      },
      "Perfekt: ist gegangen.  ]]> &amp; \x01\r\n");
  const std::string lift = tools_test::Exported("lift", image, {"de-AT", "en-US"});
  const Doc doc = Parse(lift);
  ASSERT_TRUE(doc) << lift;
  EXPECT_EQ(Select(doc.get(), "/lift/entry/@id"), (std::vector<std::string>{"entry-1", "entry-4", "entry-5"}));
  EXPECT_EQ(Select(doc.get(), "/lift/entry/lexical-unit/form/text"),
            (std::vector<std::string>{"gehen", "fa\u00e4hrt <&> \"x\"", "sein"}));
  EXPECT_EQ(Select(doc.get(), "/lift/entry/lexical-unit/form/@lang"),
            (std::vector<std::string>{"de-AT", "de-AT", "de-AT"}));
  EXPECT_EQ(Select(doc.get(), "/lift/entry[1]/trait/@name"),
            (std::vector<std::string>{"Strong verb", "This is infinitive", "Animate subject"}));
  EXPECT_EQ(Select(doc.get(), "/lift/entry[1]/trait/@value"), (std::vector<std::string>{"yes", "yes", "yes"}));
  // Bits 14 and 15 have no label and no trait.
  EXPECT_EQ(Select(doc.get(), "/lift/entry[2]/trait/@name"), (std::vector<std::string>{"Usually reflexive"}));
  EXPECT_TRUE(Select(doc.get(), "/lift/entry[3]/trait").empty());
  EXPECT_EQ(Select(doc.get(), "/lift/entry/sense/grammatical-info/@value"),
            (std::vector<std::string>{"Verb", "Verb", "Verb"}));
  // Blanks around the text are left out; byte 0 is the blank the screen shows.
  EXPECT_EQ(Select(doc.get(), "/lift/entry/sense/definition/form/text"), (std::vector<std::string>{"to go", "a b"}));
  EXPECT_EQ(Select(doc.get(), "/lift/entry/sense/definition/form/@lang"), (std::vector<std::string>{"en-US", "en-US"}));
  // Control bytes come as their glyphs, so they survive any XML parser.
  EXPECT_EQ(Select(doc.get(), "/lift/entry/note/form/text"),
            (std::vector<std::string>{"Perfekt: ist gegangen.", "]]> &amp; \u263A\u266A\u25D9"}));
  EXPECT_TRUE(Select(doc.get(), "/lift/entry[3]/note").empty());  // window past the end of the file
}

TEST(LiftFormatTest, LanguageTagsAreCheckedForm) {
  for (const char* good : {"de", "en", "en-GB", "gsw-CH", "zh-Hant-TW", "x-verbs", "de-1996", "sgn-BE-FR"})
    EXPECT_TRUE(tools::IsLanguageTag(good)) << good;
  for (const char* bad : {"", "-", "de-", "-de", "de--at", "d e", "de\"", "1de", "abcdefghi", "de_AT", "dé",
                          "de-abcdefghi", "<de>"})
    EXPECT_FALSE(tools::IsLanguageTag(bad)) << bad;
}

}  // namespace
