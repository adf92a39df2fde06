// The exit pass's order as verbtool shares it: the verb comparison, the
// blank last entry, and the sort with the marked entries behind the others.
#include "editor/verb_order.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor/verb_record.h"

namespace {

TEST(VerbOrderTest, VerbsCompareByTheirBytesWithLettersAsCapitals) {
  struct Case {
    std::string a, b;
    int sign;
  };
  // Letters compare as capitals: "z" counts as 'Z' (0x5A) and so precedes "[" (0x5B), though its
  // own byte, 0x7A, is higher. Bytes compare unsigned, which puts 0x81 after '~'. A verb that is
  // the start of another comes first, and a zero byte sorts before a blank.
  const Case cases[] = {
      {"apple", "Bear", -1}, {"Go", "go", 0},   {"go ", "gone", -1},          {"z", "[", -1},
      {"~a", "\x81", -1},    {"a", "a ", -1},   {std::string("a\0", 2), "a ", -1}, {"\xFF", "\xFE", 1},
  };
  for (const auto& c : cases) {
    const int got = editor::CompareVerbs(c.a, c.b);
    EXPECT_EQ((got > 0) - (got < 0), c.sign) << c.a << " vs " << c.b;
    // Swapping the verbs must flip the sign, and equal verbs must stay at 0; a sort needs an order
    // that agrees with itself.
    const int back = editor::CompareVerbs(c.b, c.a);
    EXPECT_EQ((back > 0) - (back < 0), -c.sign) << c.b << " vs " << c.a;
  }
}

TEST(VerbOrderTest, BlankVerbsHoldOnlyBlanksAndZeroBytes) {
  EXPECT_TRUE(editor::IsBlankVerb(std::string(24, ' ')));
  // The length is given because the zero byte would otherwise end the literal after two blanks.
  EXPECT_TRUE(editor::IsBlankVerb(std::string("  \0 ", 4)));
  EXPECT_TRUE(editor::IsBlankVerb(""));
  EXPECT_FALSE(editor::IsBlankVerb("   x"));
  EXPECT_FALSE(editor::IsBlankVerb("~"));
}

// Lays the encoded records end to end, the form in which the sort takes them.
std::vector<uint8_t> Records(const std::vector<std::string>& verbs) {
  std::vector<uint8_t> bytes;
  for (const auto& verb : verbs) {
    editor::VerbRecord record;
    record.SetVerb(verb);
    const auto encoded = record.Encode();
    bytes.insert(bytes.end(), encoded.begin(), encoded.end());
  }
  return bytes;
}

std::vector<std::string> Verbs(const std::vector<uint8_t>& bytes) {
  std::vector<std::string> verbs;
  // Steps by whole records; the verb is the first kVerbSize bytes of each.
  for (std::size_t at = 0; at + editor::VerbRecord::kSize <= bytes.size(); at += editor::VerbRecord::kSize) {
    const std::string verb(bytes.begin() + static_cast<std::ptrdiff_t>(at),
                           bytes.begin() + static_cast<std::ptrdiff_t>(at + editor::VerbRecord::kVerbSize));
    // Drops the padding. For an all-blank verb find_last_not_of gives npos, and npos + 1 wraps to
    // 0, which leaves an empty string.
    verbs.push_back(verb.substr(0, verb.find_last_not_of(' ') + 1));
  }
  return verbs;
}

TEST(VerbOrderTest, MarkedEntriesGoBehindAllOthersInSortedOrder) {
  struct Case {
    const char* name;
    std::vector<std::string> verbs;
    int16_t count;
    std::vector<std::string> expected;
    int32_t marked;
  };
  // The count limits both the sort and the result: with count 3, "z" keeps its place and only "~c"
  // is counted as marked. With count 0 even "b", "a" stays unsorted.
  const Case cases[] = {
      {"none marked", {"gehen", "Bauen", "achten"}, 3, {"achten", "Bauen", "gehen"}, 0},
      // A verb above "~" sorts behind the marked ones, but is not cut.
      {"marked and above the mark", {"~zieh", "\x81" "ben", "~alt", "sein"}, 4, {"sein", "\x81" "ben", "~alt", "~zieh"}, 2},
      {"records behind the count stay", {"b", "a", "~c", "z"}, 3, {"a", "b", "~c", "z"}, 1},
      {"nothing to sort", {"b", "a"}, 0, {"b", "a"}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto bytes = Records(c.verbs);
    EXPECT_EQ(editor::SortForExitPass(bytes, c.count), c.marked);
    EXPECT_EQ(Verbs(bytes), c.expected);
  }
}

}  // namespace
