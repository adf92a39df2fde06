#pragma once
// Which bytes of the notes file the entries show: each entry's window as
// the editor loads it, and the union of them all.
#include <cstdint>
#include <vector>

#include "editor/verb_record.h"
#include "tools/model/entry_list.h"

namespace tools {

// Bytes [begin, end) of the notes file, counted from 0.
struct ByteRange {
  uint64_t begin = 0;
  uint64_t end = 0;
  bool operator==(const ByteRange&) const = default;
};

// Whether the editor shows text for `record`: its window loads (it starts
// before the file's last byte) and is not empty.
bool ShowsNote(const editor::VerbRecord& record, uint64_t notes_size);
bool ShowsNote(EntryView entry, uint64_t notes_size);
// The bytes of the file that the window shows; the part of a window past
// the end of the file shows zero bytes that are not in it.  Only for a
// record that ShowsNote.
ByteRange ShownRange(const editor::VerbRecord& record, uint64_t notes_size);
ByteRange ShownRange(EntryView entry, uint64_t notes_size);
// Every byte some entry shows: ranges in file order, overlapping and
// touching ones merged.
std::vector<ByteRange> ShownBytes(const std::vector<editor::VerbRecord>& entries, uint64_t notes_size);

}  // namespace tools
