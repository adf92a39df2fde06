/*
 * Checks how a data image takes a note out of the notes text by an entry's start and length, and
 * how verb list bytes that don't fill a whole record survive a load and a write.
 */
#include "tools/model/data_image.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "tests/tools/tool_fixture.h"

namespace {

using tools::DataImage;
using tools_test::Entry;

TEST(DataImageTest, LoadsNoteWindowsAsTheEditorDoes) {
  const std::string notes = "abcde";
  struct Case {
    // Counts from 1: start 1 with length 3 takes the bytes at 0 to 2.
    int32_t start;
    int16_t length;
    std::string note;
  };
  const Case cases[] = {
      {1, 3, "abc"},
      {4, 3, std::string("de\0", 3)},  // past the end: zero bytes
      {5, 1, ""},                      // on the last byte: not loaded
      {6, 1, ""},
      {0, 3, ""},
      {-1, 3, ""},
      {std::numeric_limits<int32_t>::min(), 3, ""},
      {std::numeric_limits<int32_t>::max(), 3, ""},
      {2, -2, ""},
      {2, 0, ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(DataImage::LoadNoteWindow(notes, Entry("v", 0, c.start, c.length)), c.note)
        << c.start << " " << c.length;
  }
}

TEST(DataImageTest, KeepsATrailingPartialRecord) {
  // One whole record of 96 bytes, then 50 that can't make another.
  const std::string list = std::string(96, 'x') + std::string(50, 'y');
  const auto image = DataImage::FromFiles(list, "notes");
  ASSERT_EQ(image.entries.size(), 1u);
  EXPECT_EQ(image.tail, std::string(50, 'y'));
  EXPECT_EQ(image.VerbListBytes(), list);
}

}  // namespace
