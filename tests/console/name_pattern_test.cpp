#include "console/name_pattern.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Case {
  const char* pattern;
  const char* name;
  bool matches;
};

TEST(NamePatternTest, StarAndQuestionMarkAreTheOnlyWildcards) {
  const std::vector<Case> cases = {
      {"x[1].txt", "x[1].txt", true},
      {"x[1].txt", "x1.txt", false},
      {"x[12].txt", "x1.txt", false},
      {"back\\slash", "back\\slash", true},
      {"back\\slash", "backslash", false},
      {"a\\*", "a\\b", true},  // the backslash escapes nothing
      {"a\\*", "a*", false},
      {"[!a]*", "b", false},
      {"[!a]*", "[!a]", true},
      {"{a,b}", "a", false},
      {"verblist.vrb", "verblist.vrb", true},
      {"verblist.vrb", "VERBLIST.VRB", false},  // the host's names keep their case
      {"verblist.vrb", "verblist.vrbx", false},
      {"verblist.vrb", "verblist.vr", false},
      {"*.vrb", "verblist.vrb", true},
      {"*.vrb", "a.b.vrb", true},
      {"*.vrb", "vrb", false},
      {"verb?ist.vrb", "verblist.vrb", true},
      {"verb?ist.vrb", "verbist.vrb", false},  // inside a part `?` needs a character
      {"*", "anything.at.all", true},
      {"*", "", true},
      {"*x*y", "axbxcy", true},
      {"*x*y", "axbxc", false},
      {"?", "", true},
      {"?", "ab", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(console::MatchesNamePattern(c.pattern, c.name), c.matches) << c.pattern << " / " << c.name;
}

TEST(NamePatternTest, PcRulesForTheEndsOfTheParts) {
  const std::vector<Case> cases = {
      // A dot followed by wildcards only also matches the end of the name.
      {"*.*", "README", true},
      {"*.*", "verblist.vrb", true},
      {"*.*", ".hidden", true},
      {"README.*", "README", true},
      {"README.*", "README.md", true},
      {"README.*", "READMEX", false},
      {"README.?", "README", true},
      {"README.?", "README.1", true},
      {"README.?", "README.12", false},
      {"README.*x", "README", false},
      {"README.", "README", true},
      // A run of `?` that closes a part matches fewer characters, down to none.
      {"verb?.vrb", "verb.vrb", true},
      {"verb?.vrb", "verbs.vrb", true},
      {"verb?.vrb", "verbst.vrb", false},
      {"verb?.vrb", "verblist.vrb", false},
      {"verb??.vrb", "verbs.vrb", true},
      {"verb???", "verb", true},
      {"verb???", "verb.x", false},
      {"a?b", "ab", false},  // mid-part `?` still takes one character
      {"a?b", "a.b", true},
      // `*` before a dot stops at the name's last dot: `*.` is "no extension".
      {"*.", "README", true},
      {"*.", "verblist.vrb", false},
      {"*.", "a.b.c", false},
      {"*.tar.gz", "x.tar.gz", true},
      {"*.*", "a.b.c", true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(console::MatchesNamePattern(c.pattern, c.name), c.matches) << c.pattern << " / " << c.name;
}

TEST(NamePatternTest, ManyStarsOnALongNameStayCheap) {
  const std::string pattern = std::string(32, '*') + "x" + std::string(31, '*');
  const std::string name(255, 'a');
  EXPECT_FALSE(console::MatchesNamePattern(pattern, name));
  EXPECT_TRUE(console::MatchesNamePattern(pattern, name + "x"));
}

}  // namespace
