#include "tools/model/note_windows.h"

#include <algorithm>

#include "tools/model/data_image.h"

namespace tools {

bool ShowsNote(const editor::VerbRecord& record, uint64_t notes_size) {
  return DataImage::WindowLoads(record.NoteStart, notes_size) && record.NoteLength > 0;
}

ByteRange ShownRange(const editor::VerbRecord& record, uint64_t notes_size) {
  const auto begin = static_cast<uint64_t>(record.NoteStart) - 1;
  return {begin, std::min(notes_size, begin + static_cast<uint64_t>(record.NoteLength))};
}

std::vector<ByteRange> ShownBytes(const std::vector<editor::VerbRecord>& entries, uint64_t notes_size) {
  std::vector<ByteRange> ranges;
  for (const auto& record : entries)
    if (ShowsNote(record, notes_size)) ranges.push_back(ShownRange(record, notes_size));
  std::sort(ranges.begin(), ranges.end(), [](const ByteRange& a, const ByteRange& b) { return a.begin < b.begin; });
  std::vector<ByteRange> merged;
  for (const auto& range : ranges) {
    if (!merged.empty() && range.begin <= merged.back().end) {
      merged.back().end = std::max(merged.back().end, range.end);
    } else {
      merged.push_back(range);
    }
  }
  return merged;
}

}  // namespace tools
