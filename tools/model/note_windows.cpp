/*
 * Turns note windows, whose starts count from 1, into byte ranges of the notes file counted from
 * 0. Both overload pairs hand their fields to one shared test and one shared calculation, so
 * records and entries get the same answer. ShownBytes tests each record before asking for its
 * range.
 */
#include "tools/model/note_windows.h"

#include <algorithm>

#include "tools/model/data_image.h"

namespace tools {

namespace {
bool Shows(int32_t note_start, int16_t note_length, uint64_t notes_size) {
  return DataImage::WindowLoads(note_start, notes_size) && note_length > 0;
}
ByteRange Range(int32_t note_start, int16_t note_length, uint64_t notes_size) {
  // A start of 0 would wrap to a huge value here, so Shows must hold first.
  const auto begin = static_cast<uint64_t>(note_start) - 1;
  // Start 5 and length 10 in a 9-byte file give [4, 9).
  return {begin, std::min(notes_size, begin + static_cast<uint64_t>(note_length))};
}
}  // namespace

bool ShowsNote(const editor::VerbRecord& record, uint64_t notes_size) {
  return Shows(record.NoteStart, record.NoteLength, notes_size);
}
bool ShowsNote(EntryView entry, uint64_t notes_size) { return Shows(entry.NoteStart(), entry.NoteLength(), notes_size); }

ByteRange ShownRange(const editor::VerbRecord& record, uint64_t notes_size) {
  return Range(record.NoteStart, record.NoteLength, notes_size);
}
ByteRange ShownRange(EntryView entry, uint64_t notes_size) {
  return Range(entry.NoteStart(), entry.NoteLength(), notes_size);
}

std::vector<ByteRange> ShownBytes(const std::vector<editor::VerbRecord>& entries, uint64_t notes_size) {
  std::vector<ByteRange> ranges;
  for (const auto& record : entries)
    if (ShowsNote(record, notes_size)) ranges.push_back(ShownRange(record, notes_size));
  std::sort(ranges.begin(), ranges.end(), [](const ByteRange& a, const ByteRange& b) { return a.begin < b.begin; });
  std::vector<ByteRange> merged;
  for (const auto& range : ranges) {
    // Sorted by begin, a range can only meet the last merged one; [0, 4) and [4, 9) become [0, 9).
    if (!merged.empty() && range.begin <= merged.back().end) {
      merged.back().end = std::max(merged.back().end, range.end);
    } else {
      merged.push_back(range);
    }
  }
  return merged;
}

}  // namespace tools
