#include "tools/commands/notes_compaction.h"

#include <algorithm>

#include "tools/model/data_image.h"
#include "tools/model/note_windows.h"
#include "tools/model/tool_error.h"

namespace tools {
namespace {

// Where the kept bytes go: each range with the offset it starts at in the
// new file.
class Renumbering {
 public:
  explicit Renumbering(std::vector<ByteRange> kept) : kept_(std::move(kept)) {
    uint64_t at = 0;
    for (const auto& range : kept_) {
      starts_.push_back(at);
      at += range.end - range.begin;
    }
  }
  const std::vector<ByteRange>& kept() const { return kept_; }
  // The new offset of old offset `p`: how many kept bytes lie before it.
  uint64_t NewOffset(uint64_t p) const {
    auto after = std::upper_bound(kept_.begin(), kept_.end(), p,
                                  [](uint64_t value, const ByteRange& range) { return value < range.begin; });
    if (after == kept_.begin()) return 0;
    const auto i = static_cast<std::size_t>(after - kept_.begin()) - 1;
    return starts_[i] + std::min(p, kept_[i].end) - kept_[i].begin;
  }

 private:
  std::vector<ByteRange> kept_;
  std::vector<uint64_t> starts_;
};

}  // namespace

CompactedNotes CompactNotes(const std::vector<editor::VerbRecord>& entries, const std::string& notes) {
  const uint64_t size = notes.size();
  std::vector<ByteRange> kept = ShownBytes(entries, size);
  // The editor loads no window that starts on the file's last byte.  When
  // the bytes after the last kept range go, a window starting on its last
  // byte would be lost: the byte after it stays (it exists, or the window
  // would not load today).
  if (!kept.empty() && kept.back().end < size) {
    for (const auto& record : entries) {
      if (ShowsNote(record, size) && ShownRange(record, size).begin + 1 == kept.back().end) {
        kept.back().end += 1;
        break;
      }
    }
  }
  const Renumbering renumbering(std::move(kept));

  CompactedNotes result;
  for (const auto& range : renumbering.kept())
    result.notes.append(notes, static_cast<std::size_t>(range.begin), static_cast<std::size_t>(range.end - range.begin));
  result.entries = entries;
  for (auto& record : result.entries) {
    if (record.NoteStart > 0 && static_cast<uint64_t>(record.NoteStart) < size)
      record.NoteStart = static_cast<int32_t>(renumbering.NewOffset(static_cast<uint64_t>(record.NoteStart) - 1) + 1);
  }
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (DataImage::LoadNoteWindow(notes, entries[i]) != DataImage::LoadNoteWindow(result.notes, result.entries[i]))
      throw ToolError("compacting the notes would change the note of entry " + std::to_string(i + 1) +
                      "; nothing written");
  }
  return result;
}

}  // namespace tools
