// The LIFT export: valid against the published schemas of 0.15 and 0.13
// whatever the data holds, saying what the entry screen says, with guids
// that follow the verb (so a re-export merges) and a header declaring the
// flag traits.
#include "tools/formats/lift_format.h"
#include "tools/model/language_tag.h"

#include "editor/verb_flags.h"
#include "tools/formats/lift_reader.h"
#include "tools/model/entry_guid.h"

#include <gtest/gtest.h>
#include <libxml/parser.h>
#include <libxml/relaxng.h>
#include <libxml/tree.h>
#include <libxml/xpath.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "tests/tools/format_fixture.h"
#include "tests/tools/tool_fixture.h"
#include "tests/tools/xml_query.h"
#include "tools/formats/tsv_format.h"
#include "tools/model/import_builder.h"
#include "tools/model/reader_text.h"

namespace {

using tools_test::Doc;
using tools_test::Entry;
using tools_test::Select;
using tools_test::Image;

// The published schemas, kept in the repository with their licence.
const std::filesystem::path kSchemas = std::filesystem::path(VERBED_SOURCE_DIR) / "tests" / "tools" / "data" / "lift";

Doc Parse(const std::string& xml) {
  return Doc(xmlReadMemory(xml.data(), static_cast<int>(xml.size()), "export.lift", nullptr,
                           XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING));
}

class LiftSchema {
 public:
  explicit LiftSchema(const std::filesystem::path& path) {
    std::unique_ptr<xmlRelaxNGParserCtxt, decltype(&xmlRelaxNGFreeParserCtxt)> parser(
        xmlRelaxNGNewParserCtxt(path.c_str()), xmlRelaxNGFreeParserCtxt);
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

// The export with its version attribute changed to `version`: each schema
// takes its own version only, and the content is what is checked.
std::string AsVersion(std::string lift, const std::string& version) {
  const std::string declared = "<lift version=\"0.15\"";
  const std::size_t at = lift.find(declared);
  EXPECT_NE(at, std::string::npos);
  if (at != std::string::npos) lift.replace(at, declared.size(), "<lift version=\"" + version + "\"");
  return lift;
}

// The guid of each entry, and its id, in order.
std::vector<std::pair<std::string, std::string>> GuidsAndIds(const std::string& lift) {
  const Doc doc = Parse(lift);
  EXPECT_TRUE(doc);
  if (!doc) return {};
  const auto guids = Select(doc.get(), "/lift/entry/@guid");
  const auto ids = Select(doc.get(), "/lift/entry/@id");
  EXPECT_EQ(guids.size(), ids.size());
  std::vector<std::pair<std::string, std::string>> out;
  for (std::size_t k = 0; k < guids.size() && k < ids.size(); ++k) out.emplace_back(guids[k], ids[k]);
  return out;
}

TEST(LiftFormatTest, ValidAgainstBothSchemasWhateverTheDataHolds) {
  const LiftSchema schema_15(kSchemas / "lift.rng"), schema_13(kSchemas / "lift-0.13.rng");
  const std::vector<std::pair<std::string, const LiftSchema*>> schemas = {{"0.15", &schema_15}, {"0.13", &schema_13}};
  for (const auto& [version, schema] : schemas) ASSERT_TRUE(schema->loaded()) << version;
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
      for (const auto& [version, schema] : schemas) {
        const Doc doc = Parse(AsVersion(lift, version));
        ASSERT_TRUE(doc) << "not well-formed";
        EXPECT_TRUE(schema->Valid(doc.get())) << version;
        // One form per language in every multitext.
        EXPECT_TRUE(Select(doc.get(), "//*[form[@lang = following-sibling::form/@lang]]").empty());
      }
      std::set<std::string> guids;
      for (const auto& [guid, id] : GuidsAndIds(lift)) EXPECT_TRUE(guids.insert(guid).second) << "twice: " << guid;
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
  const std::vector<std::string> verbs = {"gehen", "fa\u00e4hrt <&> \"x\"", "sein"};
  std::vector<std::string> guids, ids;
  for (const auto& verb : verbs) {
    const tools::GuidText guid = tools::EntryGuid(verb);
    guids.emplace_back(guid.data(), guid.size());
    ids.push_back(verb + "_" + guids.back());
  }
  EXPECT_EQ(Select(doc.get(), "/lift/entry/@guid"), guids);
  EXPECT_EQ(Select(doc.get(), "/lift/entry/@id"), ids);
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

// What lexicon programs merge a re-export by: an entry keeps its guid when
// entries are added, deleted or moved around it, and a verb that occurs
// more than once has a guid per occurrence.
TEST(LiftFormatTest, GuidsFollowTheVerbNotItsPlace) {
  const tools::DataImage before =
      Image({Entry("gehen", 1), Entry("sein"), Entry("gehen", 2), Entry("haben"), Entry("a b")}, "");
  auto zero = Entry("a b");
  zero.Verb[1] = '\0';  // shown as the blank "a b" has, so the same verb to a reader
  const tools::DataImage after = Image(
      {Entry("neu"), Entry("haben  "), Entry("~gehen"), Entry("gehen", 4), Entry("sein"), zero, Entry("gehen"),
       Entry("a b"), Entry("gehen")},
      "");
  // verb (as the lexical unit shows it) and occurrence -> guid
  auto by_verb = [](const std::string& lift) {
    const Doc doc = Parse(lift);
    std::map<std::pair<std::string, int>, std::string> guids;
    std::map<std::string, int> seen;
    const auto verbs = Select(doc.get(), "/lift/entry/lexical-unit/form/text");
    const auto pairs = GuidsAndIds(lift);
    EXPECT_EQ(verbs.size(), pairs.size());
    for (std::size_t k = 0; k < verbs.size() && k < pairs.size(); ++k) {
      EXPECT_EQ(pairs[k].second, verbs[k] + "_" + pairs[k].first);
      EXPECT_TRUE(guids.emplace(std::make_pair(verbs[k], ++seen[verbs[k]]), pairs[k].first).second);
    }
    return guids;
  };
  const auto old_guids = by_verb(tools_test::Exported("lift", before));
  const auto new_guids = by_verb(tools_test::Exported("lift", after));
  ASSERT_EQ(old_guids.size(), 5u);
  ASSERT_EQ(new_guids.size(), 8u);
  for (const auto& [verb, guid] : old_guids) {
    ASSERT_TRUE(new_guids.count(verb)) << verb.first << " #" << verb.second;
    EXPECT_EQ(new_guids.at(verb), guid) << verb.first << " #" << verb.second;
  }
  std::set<std::string> unique;
  for (const auto& [verb, guid] : new_guids) EXPECT_TRUE(unique.insert(guid).second) << verb.first;
  // The language the verbs are tagged with is no part of the guid.
  EXPECT_EQ(GuidsAndIds(tools_test::Exported("lift", after, {"gsw-CH", "fr"})),
            GuidsAndIds(tools_test::Exported("lift", after)));
}

TEST(LiftFormatTest, HeaderDeclaresTheFlagTraits) {
  const std::string lift = tools_test::Exported("lift", Image({Entry("gehen", 0x3FFF)}, ""));
  const Doc doc = Parse(lift);
  ASSERT_TRUE(doc);
  std::vector<std::string> names, labels, abbrevs;
  for (int flag = 0; flag < editor::kFlagCount; ++flag) {
    names.push_back(editor::FlagName(flag));
    labels.push_back(std::string("(") + editor::FlagLetter(flag) + ") " + names.back());
    abbrevs.push_back(editor::FlagAbbreviation(flag));
  }
  const std::string range = std::string("/lift/header/ranges/range[@id='") + tools::kLiftFlagRange + "']";
  EXPECT_EQ(Select(doc.get(), (range + "/range-element/@id").c_str()), names);
  EXPECT_EQ(Select(doc.get(), (range + "/range-element/label/form[@lang='en']/text").c_str()), labels);
  EXPECT_EQ(Select(doc.get(), (range + "/range-element/abbrev/form[@lang='en']/text").c_str()), abbrevs);
  // Every trait an entry has is declared, as is its part of speech.
  EXPECT_EQ(Select(doc.get(), "/lift/entry/trait/@name"), names);
  EXPECT_EQ(Select(doc.get(), "/lift/header/ranges/range[@id='grammatical-info']/range-element/@id"),
            (std::vector<std::string>{"Verb"}));
  // Nothing but the header and the entries.
  EXPECT_EQ(Select(doc.get(), "/lift/*[not(self::header or self::entry)]"), std::vector<std::string>{});
}

// LIFT from verbtool read in and written out again: the same file, so
// every guid is kept (the import keeps nothing of the guid; it is the
// verb's again).
TEST(LiftFormatTest, ImportedAndExportedAgainKeepsEveryByte) {
  const tools::Cp437Codec codec;
  tools::DataImage awkward = tools_test::AwkwardImage();
  std::erase_if(awkward.entries, [](const editor::VerbRecord& record) {
    // Entries an import refuses (a verb shown with "~" first) are left out.
    const std::string verb = tools::ReaderText(record.Verb, tools::Cp437Codec());
    return !verb.empty() && verb[0] == '~';
  });
  const std::vector<std::pair<const char*, tools::DataImage>> cases = {
      {"sample", SampleImage()},
      {"awkward", awkward},
      {"duplicates", Image({Entry("gehen", 1, 0, 4, "geh"), Entry("sein", 0, 4, 3), Entry("gehen", 8192),
                            Entry("gehen", 0, 0, 0, "dritte")},
                           "Note,x")},
      {"empty", Image({}, "")},
  };
  for (const auto& [name, image] : cases) {
    SCOPED_TRACE(name);
    const std::string lift = tools_test::Exported("lift", image, {"de-CH", "en-GB"});
    tools::ImportDocument document = tools::ReadLift(lift, codec, {{}, "de-CH", "en-GB"});
    ASSERT_TRUE(document.issues.empty()) << document.issues.front().line << ": " << document.issues.front().message;
    const tools::DataImage back = tools::BuildImage(document);
    EXPECT_EQ(tools_test::Exported("lift", back, {"de-CH", "en-GB"}), lift);
  }
}

TEST(LiftFormatTest, LanguageTagsAreCheckedForm) {
  for (const char* good : {"de", "en", "en-GB", "gsw-CH", "zh-Hant-TW", "x-verbs", "de-1996", "sgn-BE-FR"})
    EXPECT_TRUE(tools::IsLanguageTag(good)) << good;
  for (const char* bad : {"", "-", "de-", "-de", "de--at", "d e", "de\"", "1de", "abcdefghi", "de_AT", "dé",
                          "de-abcdefghi", "<de>"})
    EXPECT_FALSE(tools::IsLanguageTag(bad)) << bad;
}

}  // namespace
