// The flags' letters and names, which the entry screen and verbtool share.
#include "editor/verb_flags.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

TEST(VerbFlagsTest, LettersStandForTheirFlags) {
  struct Case {
    char letter;
    std::optional<int> flag;
  };
  // '@' and '`' sit just before 'A' and 'a', and 'O' just after the last letter, so an off-by-one
  // range shows here. '\xC1' is 'A' with the top bit set, a negative value where char is signed.
  const Case cases[] = {{'A', 0}, {'a', 0}, {'N', 13}, {'n', 13}, {'O', std::nullopt},
                        {'@', std::nullopt}, {'`', std::nullopt}, {'\xC1', std::nullopt}, {' ', std::nullopt}};
  for (const auto& c : cases) EXPECT_EQ(editor::FlagOfLetter(c.letter), c.flag) << c.letter;
  // The round trip covers the flags between the first and the last, which the table leaves out.
  for (int flag = 0; flag < editor::kFlagCount; ++flag)
    EXPECT_EQ(editor::FlagOfLetter(editor::FlagLetter(flag)), flag);
}

TEST(VerbFlagsTest, LettersOfTheSetFlagsOnly) {
  struct Case {
    uint16_t bits;
    const char* letters;
  };
  // 0x2001 is bits 0 and 13, hence "AN". 0xC004 sets bits 14 and 15 as well as bit 2, and only bit
  // 2 has a letter.
  const Case cases[] = {{0, ""}, {1, "A"}, {0x2001, "AN"}, {0x3FFF, "ABCDEFGHIJKLMN"}, {0xC004, "C"}};
  for (const auto& c : cases) {
    // 0xC004 turns negative here, so the sign bit must not add letters.
    const auto flags = static_cast<int16_t>(c.bits);
    EXPECT_EQ(editor::FlagLetters(flags), c.letters) << c.bits;
    for (int flag = 0; flag < editor::kFlagCount; ++flag)
      EXPECT_EQ(editor::FlagSet(flags, flag), ((c.bits >> flag) & 1u) != 0) << c.bits << " " << flag;
  }
}

TEST(VerbFlagsTest, NamesAreTheLabelsWithoutLetterAndColon) {
  EXPECT_EQ(editor::FlagName(0), "Strong verb");
  EXPECT_EQ(editor::FlagName(1), "This is infinitive");
  EXPECT_EQ(editor::FlagName(13), "Usually reflexive");
  for (int flag = 0; flag < editor::kFlagCount; ++flag) {
    const std::string label = editor::kFlagLabels[static_cast<std::size_t>(flag)];
    EXPECT_EQ(label, std::string("(") + editor::FlagLetter(flag) + ") " + editor::FlagName(flag) + ": ");
  }
}

}  // namespace
