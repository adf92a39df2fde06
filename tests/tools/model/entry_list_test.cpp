/*
 * Holds the list reader to plainer routes over the same bytes: the record decoder for each field,
 * a loop dropping one byte at a time for padding, and the written file itself for the blocks a
 * folder source hands out. The random input comes from fixed seeds, so a failure repeats with the
 * same bytes. The last test makes a read fail partway.
 */
#include "tools/model/entry_list.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <random>
#include <string>
#include <vector>

#include "console/host_files.h"
#include "support/trim_blanks.h"
#include "tests/tools/tool_fixture.h"
#include "tools/model/data_folder.h"
#include "tools/model/folder_source.h"
#include "tools/model/reader_text.h"
#include "tools/model/tool_error.h"
#include "tools/model/unpadded_field.h"

namespace {

using testing_support::TempFolder;
using tools::EntryList;
using tools::EntrySpan;

std::string RandomBytes(std::mt19937& random, std::size_t size) {
  std::string bytes;
  for (std::size_t i = 0; i < size; ++i) bytes.push_back(static_cast<char>(random() % 256));
  return bytes;
}

TEST(EntryListTest, ReadsEachFieldAsTheRecordDecodes) {
  std::mt19937 random(96);
  std::string file;
  for (int i = 0; i < 200; ++i) file += RandomBytes(random, editor::VerbRecord::kSize);
  // Seven bytes are less than a 96-byte record, so they must not count as a 201st entry but come
  // back as the tail.
  file += "partial";
  const EntryList list(file);
  ASSERT_EQ(list.size(), 200u);
  EXPECT_EQ(list.tail(), "partial");
  std::vector<uint8_t> bytes(file.begin(), file.end());
  for (std::size_t i = 0; i < list.size(); ++i) {
    // The span's fixed extent needs 96 readable bytes at this offset; the size check above
    // guarantees them, the last record being bytes 19104 to 19199.
    const auto record = editor::VerbRecord::Decode(std::span<const uint8_t, 96>(bytes.data() + i * 96, 96));
    const tools::EntryView entry = list[i];
    EXPECT_EQ(entry.Verb(), record.Verb);
    EXPECT_EQ(entry.Flags(), record.Flags);
    EXPECT_EQ(entry.NoteStart(), record.NoteStart);
    EXPECT_EQ(entry.NoteLength(), record.NoteLength);
    EXPECT_EQ(entry.Definition(), record.Definition);
    EXPECT_EQ(entry.IsDeleted(), record.IsDeleted());
    EXPECT_TRUE(entry.Record() == record);
  }
  EXPECT_EQ(EntryList::FromRecords(list.Records(), list.tail()).records().Bytes(), list.records().Bytes());
}

// Fields cut eight bytes at a time cut where a byte at a time does.
TEST(EntryListTest, PaddingIsCutWhereItEnds) {
  std::mt19937 random(24);
  // The zero byte is built by length because a literal "\0" would convert to an empty string. \xA0
  // is a blank with the top bit set, and must stop the cut as a letter does.
  const std::string pads[] = {" ", std::string(1, '\0'), "a", "\xA0", "@"};
  for (int round = 0; round < 3000; ++round) {
    std::string field;
    const std::size_t size = random() % 70;
    for (std::size_t i = 0; i < size; ++i) field += pads[random() % 5];
    std::string_view unpadded = field;
    while (!unpadded.empty() && (unpadded.back() == ' ' || unpadded.back() == '\0')) unpadded.remove_suffix(1);
    // Only blanks go here: from "a", a zero byte and a blank, the loop above leaves "a", this one
    // "a" and the zero.
    std::string_view unblanked = field;
    while (!unblanked.empty() && unblanked.back() == ' ') unblanked.remove_suffix(1);
    ASSERT_EQ(tools::Unpadded(field), unpadded);
    ASSERT_EQ(tools::WithoutTrailingBlanks(field), unblanked);
    ASSERT_EQ(std::string(tools::ReaderBytes(field)), support::TrimBlanks(field));
  }
}

// The list arrives in blocks; every record once, in order, numbered, the
// partial record after the last, whatever the block boundaries.
TEST(FolderSourceTest, HandsOutTheListInBlocks) {
  std::mt19937 random(1365);
  for (const std::size_t count : {std::size_t{0}, std::size_t{1}, std::size_t{1365}, std::size_t{3000}}) {
    // 95 bytes is the longest tail there can be, one short of a record.
    for (const std::string& tail : {std::string(), std::string("x"), std::string(95, '\xFF')}) {
      TempFolder folder;
      const std::string list = RandomBytes(random, count * editor::VerbRecord::kSize) + tail;
      folder.Write(editor::kVerbListFile, list);
      folder.Write(editor::kNotesFile, "notes");
      console::HostFiles files(folder.path());
      tools::DataFolder data(files, folder.path());
      const tools::FolderSource source(files, data);
      std::string seen;
      std::size_t next = 0;
      // Each block's first index must equal the count handed out so far, so a gap or a repeat
      // fails; the return value is what follows the last whole record.
      const std::string rest = source.ReadEntries([&](std::size_t first, EntrySpan block) {
        EXPECT_EQ(first, next);
        EXPECT_LE(block.size(), tools::ExportSource::kBlockEntries);
        next += block.size();
        seen += block.Bytes();
      });
      EXPECT_EQ(next, count);
      EXPECT_EQ(seen + rest, list);
      EXPECT_EQ(rest, tail);
      const EntryList all = source.ReadAllEntries();
      EXPECT_EQ(std::string(all.records().Bytes()) + std::string(all.tail()), list);
    }
  }
}

TEST(FolderSourceTest, AFailedReadNamesTheFile) {
  TempFolder folder;
  folder.Write(editor::kVerbListFile, std::string(3000 * editor::VerbRecord::kSize, 'v'));
  folder.Write(editor::kNotesFile, "notes");
  console::HostFiles files(folder.path());
  tools::DataFolder data(files, folder.path());
  const tools::FolderSource source(files, data);
  files.InjectFault(console::FileOp::kRead, 2, EIO, editor::kVerbListFile);  // the second block
  std::size_t blocks = 0;
  try {
    source.ReadEntries([&](std::size_t, EntrySpan) { ++blocks; });
    ADD_FAILURE() << "the failed read went unnoticed";
  } catch (const tools::ToolError& error) {
    EXPECT_NE(std::string(error.what()).find(editor::kVerbListFile), std::string::npos) << error.what();
    EXPECT_EQ(error.status(), tools::kExitTrouble);
  }
  // The first block was already handed over when the second read failed, so a caller can have used
  // part of the list before the exception.
  EXPECT_EQ(blocks, 1u);
}

}  // namespace
