// The LIFT and HTML documents and the table of find are written directly,
// no longer through libxml2's writer and serializer or a cell per glyph:
// the files here were written by those, on a list with every layout an
// entry can take (flags, definition and note each there or not, blanks and
// zero bytes around them, every byte value, markup characters, windows past
// the end of the notes file, deleted and blank entries, a partial record),
// and every byte must stay the same.
#include <gtest/gtest.h>
#include <utime.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/tools/tool_fixture.h"

namespace {

using testing_support::TempFolder;
using tools_test::RunTool;

std::string ReadData(const std::string& name) {
  std::ifstream in(std::string(VERBED_SOURCE_DIR) + "/tests/tools/data/" + name, std::ios::binary);
  EXPECT_TRUE(in.good()) << name;
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(WrittenLayoutTest, EveryByteAsTheLibraryWroteIt) {
  TempFolder folder;
  folder.Write(editor::kVerbListFile, ReadData("every-shape.verblist"));
  folder.Write(editor::kNotesFile, ReadData("every-shape.notes"));
  // The HTML page dates the data by the files: 2023-11-14 (UTC), the notes the newer.
  const utimbuf older{1699900000, 1699900000}, newer{1700000000, 1700000000};
  ASSERT_EQ(::utime((folder.path() + "/" + editor::kVerbListFile).c_str(), &older), 0);
  ASSERT_EQ(::utime((folder.path() + "/" + editor::kNotesFile).c_str(), &newer), 0);
  struct Case {
    std::vector<std::string> args;
    std::string file;
  };
  const Case cases[] = {
      {{"export", "--format=lift", "--lang=fr-CA", "--meta-lang=de"}, "every-shape-0.1.lift"},
      {{"export", "--format=html", "--lang=fr-CA", "--meta-lang=de"}, "every-shape-0.1.html"},
      {{"find", "--verb=.", "--width=70"}, "every-shape-0.1-table.txt"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    std::vector<std::string> args = {"-C", folder.path()};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const auto run = RunTool(args);
    ASSERT_EQ(run.status, 0) << run.err;
    std::string expected = ReadData(c.file);
    for (std::size_t at; (at = expected.find("@VERSION@")) != std::string::npos;)
      expected.replace(at, 9, VERBED_VERSION_TEXT);
    EXPECT_EQ(run.out, expected);
  }
}

}  // namespace
