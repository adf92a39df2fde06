// The entry guids: UUIDs of version 5 as any implementation makes them from
// the namespace and the name (the expected values are Python's uuid.uuid5),
// and the occurrence counted per verb text.
#include "tools/model/entry_guid.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

std::string Text(const tools::GuidText& guid) { return std::string(guid.data(), guid.size()); }

TEST(EntryGuidTest, NameBasedUuidsOfTheVerbAndItsOccurrence) {
  struct Case {
    std::string verb;
    std::size_t occurrence;
    const char* guid;
  };
  const std::vector<Case> cases = {
      {"gehen", 1, "af1135d8-d228-5d47-883e-ff6c09c96b09"},
      {"gehen", 2, "ac1ca380-315b-5d0d-9324-1c130adcdecc"},  // name "gehen\0" "2"
      {"gehen", 10, "2f34834a-eba4-57ba-b47e-d3c25d88cf1d"},
      {"fa\u00e4hrt <&> \"x\"", 1, "4bf3f6a0-5d7f-54c8-8fa3-3ad934d33926"},
      {"abbauen", 1, "cfc64f17-01d3-5f30-a579-21a3338a0965"},
      {"", 1, "dcb396d8-fe1a-513c-84bc-3090dce378f5"},
      // 16 + 45 bytes: the padding runs into a second block
      {"\u00c4\u00d6\u00dc\u00e4\u00f6\u00fc\u00df\u00c4\u00d6\u00dc\u00e4\u00f6\u00fc\u00df\u00c4\u00d6\u00dc\u00e4\u00f6\u00fc\u00dfxyz",
       1, "daf3c5a8-e7f4-5fa5-92f8-8ee0dce73bc7"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.verb + " #" + std::to_string(c.occurrence));
    const std::string guid = Text(tools::EntryGuid(c.verb, c.occurrence));
    EXPECT_EQ(guid, c.guid);
    EXPECT_EQ(guid[14], '5');                            // version 5
    EXPECT_NE(std::string("89ab").find(guid[19]), std::string::npos);  // the RFC variant
  }
}

TEST(EntryGuidTest, EachVerbCountsItsOwnOccurrences) {
  tools::EntryGuids guids;
  const std::vector<std::string> verbs = {"gehen", "sein", "gehen", "Gehen", "sein", "gehen"};
  std::vector<std::string> given;
  for (const auto& verb : verbs) given.push_back(Text(guids.Next(verb)));
  EXPECT_EQ(given[0], Text(tools::EntryGuid("gehen", 1)));
  EXPECT_EQ(given[1], Text(tools::EntryGuid("sein", 1)));
  EXPECT_EQ(given[2], Text(tools::EntryGuid("gehen", 2)));
  EXPECT_EQ(given[3], Text(tools::EntryGuid("Gehen", 1)));  // bytes, not letters, are compared
  EXPECT_EQ(given[4], Text(tools::EntryGuid("sein", 2)));
  EXPECT_EQ(given[5], Text(tools::EntryGuid("gehen", 3)));
  EXPECT_EQ(std::set<std::string>(given.begin(), given.end()).size(), given.size());
  // A fresh count starts again at the first occurrence.
  EXPECT_EQ(Text(tools::EntryGuids().Next("gehen")), given[0]);
}

// Thousands of verbs, each seen three times in turn: the counts survive the
// table's growth, and a verb that is the start of another is its own.
TEST(EntryGuidTest, CountsHoldAcrossManyVerbs) {
  tools::EntryGuids guids;
  constexpr int kVerbs = 5000;
  for (int round = 1; round <= 3; ++round)
    for (int i = 0; i < kVerbs; ++i) {
      std::string verb = "v";  // appended: GCC 12 at -O3 takes "v" + text for an overlapping copy
      verb += std::to_string(i);
      ASSERT_EQ(Text(guids.Next(verb)), Text(tools::EntryGuid(verb, static_cast<std::size_t>(round)))) << verb;
    }
  EXPECT_EQ(Text(guids.Next("v1")), Text(tools::EntryGuid("v1", 4)));
  EXPECT_EQ(Text(guids.Next("v")), Text(tools::EntryGuid("v", 1)));
}

}  // namespace
