/*
 * Checks the ASCII character that stands in for each code page 437 byte, first by rules over all
 * 256 values and then by samples.
 */
#include "host/ascii_stand_in.h"

#include <gtest/gtest.h>

namespace host {
namespace {

TEST(AsciiStandInTest, EveryByteShowsAsPrintableAscii) {
  // The counter is an int because a uint8_t would wrap from 255 to 0 and the loop would not end.
  for (int byte = 0; byte < 256; ++byte) {
    const char c = AsciiStandIn(static_cast<uint8_t>(byte));
    // Compared as unsigned, so that a result above 127 could not pass as a negative char.
    const auto u = static_cast<unsigned char>(c);
    if (byte >= 32 && byte <= 126) {
      EXPECT_EQ(u, byte);
    } else if (byte == 0 || byte == 255) {
      EXPECT_EQ(c, ' ') << byte;  // blank and no-break space
    } else {
      EXPECT_TRUE(u > 32 && u < 127) << byte << " gives " << int{u};  // never blank, never a control
    }
  }
}

TEST(AsciiStandInTest, LettersLoseTheirAccentsAndLinesStayLines) {
  // Double lines stay distinct from single ones only when horizontal: 196 gives '-' and 205 '=',
  // while 179 and 186 both give '|'.
  const std::pair<uint8_t, char> cases[] = {
      {1, 'o'},   {24, '^'},  {25, 'v'},  {26, '>'},  {27, '<'},  {31, 'v'},  {127, '^'},
      {128, 'C'}, {129, 'u'}, {130, 'e'}, {132, 'a'}, {142, 'A'}, {143, 'A'}, {144, 'E'},
      {148, 'o'}, {153, 'O'}, {154, 'U'}, {159, 'f'}, {160, 'a'}, {164, 'n'}, {165, 'N'},
      {168, '?'}, {174, '<'}, {175, '>'}, {179, '|'}, {186, '|'}, {191, '+'}, {192, '+'},
      {196, '-'}, {197, '+'}, {205, '='}, {207, '+'}, {208, '+'}, {217, '+'}, {218, '+'},
      {219, '#'}, {225, 's'}, {227, 'p'}, {239, 'n'}, {240, '='}, {241, '+'}, {248, 'o'},
      {253, '2'}, {254, '#'},
  };
  for (const auto& [byte, expected] : cases) EXPECT_EQ(AsciiStandIn(byte), expected) << int{byte};
}

}  // namespace
}  // namespace host
