// Export followed by import gives back both data files byte for byte.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "tests/tools/tool_fixture.h"
#include "tools/formats/tsv_format.h"
#include "tools/model/cp437_codec.h"
#include "tools/model/export_source.h"

namespace {

using testing_support::TempFolder;
using tools_test::Entry;
using tools_test::Image;
using tools_test::RunTool;

// Byte k sits at index k, so `all.substr(120, 31)` further down is the values 120 to 150. The
// counter is an int because a char could not reach 256 to end the loop.
std::string AllBytes() {
  std::string bytes;
  for (int b = 0; b < 256; ++b) bytes.push_back(static_cast<char>(b));
  return bytes;
}

// Every byte value in the verbs, the definitions, the notes file and the
// tail; flags with bits 14 and 15; note windows of every kind.
tools::DataImage EveryByteImage() {
  // The notes come to 521 bytes: 256 + 256, six of backslash, tab, line ends and blanks, and the
  // three of "odd". They hold every byte value twice, next to the characters a text format has to
  // escape.
  const std::string all = AllBytes();
  std::string notes = all + all + "\\\t\r\n  ";
  notes += "odd";
  const auto notes_length = static_cast<int32_t>(notes.size());
  // Flags, starts and lengths are read by the same index k, so the three lists must stay at 11
  // values each, the bound of the loop below. -16384 is 0xC000, bits 14 and 15 alone; the int16_t
  // minimum is bit 15 alone.
  const int16_t flags[] = {0, 1, 0x3FFF, 0x4000, std::numeric_limits<int16_t>::min(), -1, 0x7FFF, 4, 0x2001, -16384, 5};
  // Starts count from 1, so with 521 bytes of notes these three fall on the last byte, the one
  // before it and one past the end. With the lengths below, 520 with length 7 runs over the end,
  // and 522 has length 0.
  const int32_t starts[] = {0,   1, -1, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max(),
                            notes_length, notes_length - 1, notes_length + 1, 3, 300, 17};
  const int16_t lengths[] = {0, 5, -1, std::numeric_limits<int16_t>::min(), std::numeric_limits<int16_t>::max(),
                             1, 7, 0, 255, 33, -7};
  std::vector<editor::VerbRecord> entries;
  for (std::size_t k = 0; k < 11; ++k) {
    editor::VerbRecord r;
    // Each verb goes on where the last one stopped: record 10 takes values 240 to 255 and then 0
    // to 7, so eleven verbs of 24 bytes cover all 256. Fewer records would leave values out.
    for (std::size_t j = 0; j < editor::VerbRecord::kVerbSize; ++j) r.Verb[j] = all[(k * 24 + j) % 256];
    for (std::size_t j = 0; j < editor::VerbRecord::kDefinitionSize; ++j)
      r.Definition[j] = all[(k * 64 + j + 7) % 256];
    r.Flags = flags[k];
    r.NoteStart = starts[k];
    r.NoteLength = lengths[k];
    entries.push_back(r);
  }
  // Padding of every kind: blanks, zero bytes, blanks before zero bytes.
  entries.push_back(Entry("ab", 6, 2, 3, "to pad with blanks"));
  // The lengths are given because a string made from a bare literal would stop at its first zero
  // byte. The verb has a blank between zero bytes, which must come back as it was and not as
  // uniform padding.
  auto zeros = Entry("", 0, 0, 0, "");
  zeros.Verb = std::string("ab\0\0 ", 5) + std::string(19, '\0');
  zeros.Definition = std::string("x  ", 3) + std::string(61, '\0');
  entries.push_back(zeros);
  auto blank = Entry("", 0);
  blank.Verb = std::string(24, '\0');
  entries.push_back(blank);
  entries.push_back(Entry("~deleted", 4));
  std::string tail = std::string("t\0\\ \xFF", 5) + all.substr(120, 31) + " ";
  return Image(entries, notes, tail);
}

// 5 * 2^19 is 2,621,440 bytes, a multiple of 256, so the loop ends exactly there. The window of
// entry "a" starts at 1,048,566 and is 30 long, so it crosses the 1 MiB mark at 1,048,576.
std::string LongNotes() {
  std::string notes;
  const std::string all = AllBytes();
  while (notes.size() < 5 * (std::size_t{1} << 19)) notes += all;
  return notes;
}

struct Fixture {
  const char* name;
  tools::DataImage image;
};

// Besides the mixed image, these are the edges: no entries, no notes, a tail alone, and blanks at
// every end. The tail of 95 blanks is one byte short of a record's 96 (24 + 64 + 2 + 4 + 2), the
// longest a partial record can be.
std::vector<Fixture> Fixtures() {
  return {
      {"every_byte", EveryByteImage()},
      {"empty_files", Image({}, "")},
      {"tail_only", Image({}, "", std::string(1, '\0'))},
      {"notes_only", Image({}, AllBytes() + " \xFF")},
      {"blank_ends", Image({Entry(" ", 0, 1, 4, " ")}, "  ", std::string(95, ' '))},
      // Read in several pieces, a window across the first boundary.
      {"notes_in_pieces", Image({Entry("a", 0, (1 << 20) - 10, 30), Entry("b", 0, 3, 5)}, LongNotes())},
  };
}

class RoundTripTest : public ::testing::TestWithParam<const char*> {};

// Import is never told the format, and the name export.txt gives no hint, so it has to recognize
// each format by the content. The export is imported once from a file and once from standard
// input.
TEST_P(RoundTripTest, ImportOfExportGivesBackBothFiles) {
  const std::string format = GetParam();
  for (const auto& fixture : Fixtures()) {
    SCOPED_TRACE(fixture.name);
    // Separate folders, so that an import cannot pass by finding the original's data files already
    // in place.
    TempFolder original;
    TempFolder copy;
    TempFolder through_stdin;
    tools_test::WriteFiles(original, fixture.image);

    const auto exported = RunTool({"-C", original.path(), "export", "--format=" + format, "--layout=dump"});
    ASSERT_EQ(exported.status, 0) << exported.err;
    original.Write("export.txt", exported.out);

    const auto imported = RunTool({"-C", copy.path(), "import", original.File("export.txt")});
    ASSERT_EQ(imported.status, 0) << imported.err;
    // Compared inside EXPECT_TRUE because EXPECT_EQ would print both files on a mismatch,
    // megabytes of raw bytes for notes_in_pieces.
    EXPECT_TRUE(copy.Read(editor::kVerbListFile) == original.Read(editor::kVerbListFile));
    EXPECT_TRUE(copy.Read(editor::kNotesFile) == original.Read(editor::kNotesFile));

    const auto piped = RunTool({"import", "-", "-C", through_stdin.path()}, exported.out);
    ASSERT_EQ(piped.status, 0) << piped.err;
    EXPECT_TRUE(through_stdin.Read(editor::kVerbListFile) == original.Read(editor::kVerbListFile));
    EXPECT_TRUE(through_stdin.Read(editor::kNotesFile) == original.Read(editor::kNotesFile));
  }
}

// The export is text: valid UTF-8 whose only control characters are the
// line ends (CR LF in CSV) and, in TSV, the tabs between fields.
TEST_P(RoundTripTest, ExportHoldsNoRawControlBytes) {
  const std::string format = GetParam();
  TempFolder folder;
  tools_test::WriteFiles(folder, EveryByteImage());
  const auto exported = RunTool({"-C", folder.path(), "export", "--format", format, "--layout", "dump"});
  ASSERT_EQ(exported.status, 0) << exported.err;
  std::size_t pos = 0;
  while (pos < exported.out.size()) {
    // NextCodePoint moves pos past what it read, which is what ends the loop. On bad UTF-8 the
    // ASSERT leaves the test, so the loop cannot hang there.
    const auto c = tools::NextCodePoint(exported.out, pos);
    ASSERT_TRUE(c.has_value()) << "not UTF-8 at byte " << pos;
    if (*c < 0x20 || *c == 0x7F) {
      EXPECT_TRUE(*c == U'\n' || (*c == U'\t' && format == "tsv") || (*c == U'\r' && format == "csv"))
          << "control character " << static_cast<uint32_t>(*c);
    }
  }
}

// The format doubles as the test's name suffix, so a new one must be unique and made of letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Formats, RoundTripTest, ::testing::Values("tsv", "json", "csv"),
                         [](const ::testing::TestParamInfo<const char*>& case_info) { return case_info.param; });

TEST(ExportTest, RowsShowTheNoteTheEditorLoads) {
  TempFolder folder;
  // Notes file of 10 bytes; windows: inside, past the end, on the last byte,
  // negative length.
  tools_test::WriteFiles(folder, Image({Entry("a", 5, 2, 3, "def  "), Entry("b", 0, 8, 5), Entry("c", 0, 10, 1),
                                        Entry("d", 0, 1, -4)},
                                       "0123456789"));
  const auto exported = RunTool({"-C", folder.path(), "export"});
  ASSERT_EQ(exported.status, 0) << exported.err;
  // Flags 5 is bits 0 and 2, shown as A and C. Start 2 counts from 1, so the note is "123"; the
  // definition loses its trailing blanks.
  EXPECT_NE(exported.out.find("\n1\ta\tAC\t5\t2\t3\t123\tdef\n"), std::string::npos) << exported.out;
  // Only "789" is left from byte 8 on, and the two missing bytes of the five show as escaped zero
  // bytes.
  EXPECT_NE(exported.out.find("\n2\tb\t\t0\t8\t5\t789\\0\\0\t\n"), std::string::npos) << exported.out;
  // A window starting on the last byte shows an empty note, not "9", while its start and length
  // are still exported as stored.
  EXPECT_NE(exported.out.find("\n3\tc\t\t0\t10\t1\t\t\n"), std::string::npos) << exported.out;
  EXPECT_NE(exported.out.find("\n4\td\t\t0\t1\t-4\t\t\n"), std::string::npos) << exported.out;
  EXPECT_NE(exported.out.find("\n@notes\t0123456789\n"), std::string::npos) << exported.out;
}

}  // namespace

namespace {

// The notes file read in pieces is cut into the same chunks as when it is
// held whole, wherever the pieces end.
TEST(NotesChunkTest, PiecesGiveTheSameChunksAsTheWholeFile) {
  std::string notes;
  // Every third run has no line feed and joins the next, so line lengths vary widely. Run 39 has
  // none either: its 123 bytes and the 200 of 'y' end the notes as 323 bytes without a line end.
  for (int i = 0; i < 40; ++i) notes += std::string(static_cast<std::size_t>(i * 7 % 150), 'x') + (i % 3 ? "\n" : "");
  notes += std::string(200, 'y');
  std::vector<std::string> whole;
  for (std::size_t from = 0; from < notes.size();) {
    const std::size_t to = tools::NextNotesChunk(notes, from);
    // A chunk that does not advance would keep this loop running forever.
    ASSERT_GT(to, from);
    whole.emplace_back(notes.substr(from, to - from));
    from = to;
  }
  // The notes are 2986 bytes, so the sizes go from one byte at a time, through three pieces at
  // 1000, to the whole file in a single Feed.
  for (const std::size_t piece : {1u, 2u, 63u, 64u, 65u, 100u, 1000u, 100000u}) {
    SCOPED_TRACE(piece);
    std::vector<std::string> chunks;
    // Each chunk is copied into a string, so the view need not outlive the callback.
    tools::NotesChunker chunker([&](std::string_view chunk) { chunks.emplace_back(chunk); });
    for (std::size_t at = 0; at < notes.size(); at += piece) chunker.Feed(std::string_view(notes).substr(at, piece));
    chunker.Finish();
    EXPECT_EQ(chunks, whole);
  }
}

}  // namespace
