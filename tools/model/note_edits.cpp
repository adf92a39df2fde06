#include "tools/model/note_edits.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <map>
#include <string_view>
#include <tuple>

#include "tools/model/note_windows.h"

namespace tools {
namespace {

constexpr std::size_t kNone = static_cast<std::size_t>(-1);
constexpr std::size_t kLongestNote = static_cast<std::size_t>(std::numeric_limits<int16_t>::max());
constexpr uint64_t kLastStart = static_cast<uint64_t>(std::numeric_limits<int32_t>::max());

struct Group {
  std::size_t edit = 0;  // the first edit of the group, for its text
  std::vector<std::size_t> members;
};

// The shown ranges of all entries by where they begin, to ask whether any
// entry outside a group shows a byte of a range.
class ShownIndex {
 public:
  ShownIndex(const std::vector<editor::VerbRecord>& entries, uint64_t notes_size) {
    for (std::size_t i = 0; i < entries.size(); ++i)
      if (ShowsNote(entries[i], notes_size)) ranges_.push_back({ShownRange(entries[i], notes_size), i});
    std::sort(ranges_.begin(), ranges_.end(),
              [](const Item& a, const Item& b) { return a.range.begin < b.range.begin; });
    reach_.reserve(ranges_.size());
    uint64_t reach = 0;
    for (const auto& item : ranges_) reach_.push_back(reach = std::max(reach, item.range.end));
  }

  // Whether an entry not of `group` (group_of[entry] != group) shows a byte
  // of [begin, end).  The group's own windows all begin at `begin`.
  bool OthersShow(uint64_t begin, uint64_t end, std::size_t group, const std::vector<std::size_t>& group_of) const {
    const auto first = std::lower_bound(ranges_.begin(), ranges_.end(), begin,
                                        [](const Item& item, uint64_t at) { return item.range.begin < at; });
    const auto before = static_cast<std::size_t>(first - ranges_.begin());
    if (before > 0 && reach_[before - 1] > begin) return true;
    for (auto it = first; it != ranges_.end() && it->range.begin < end; ++it)
      if (group_of[it->entry] != group) return true;
    return false;
  }

 private:
  struct Item {
    ByteRange range;
    std::size_t entry;
  };
  std::vector<Item> ranges_;
  std::vector<uint64_t> reach_;  // the furthest end of the ranges up to each
};

}  // namespace

NoteEditResult PlaceNoteEdits(DataImage& image, const std::vector<NoteEdit>& edits) {
  NoteEditResult result;
  if (edits.empty()) return result;
  auto& entries = image.entries;
  const uint64_t old_size = image.notes.size();

  std::vector<Group> groups;
  std::vector<std::size_t> group_of(entries.size(), kNone);
  std::map<std::tuple<int32_t, int16_t, std::string_view>, std::size_t> group_by_key;
  for (std::size_t e = 0; e < edits.size(); ++e) {
    const auto& record = entries[edits[e].entry];
    const auto [at, fresh] =
        group_by_key.try_emplace({record.NoteStart, record.NoteLength, edits[e].text}, groups.size());
    if (fresh) groups.push_back({e, {}});
    groups[at->second].members.push_back(edits[e].entry);
    group_of[edits[e].entry] = at->second;
  }

  const ShownIndex shown(entries, old_size);
  std::size_t last_appended = kNone;
  for (std::size_t g = 0; g < groups.size(); ++g) {
    const std::string& text = edits[groups[g].edit].text;
    const editor::VerbRecord window = entries[groups[g].members.front()];
    int32_t start = 0;
    if (text.empty()) {
      result.removed += groups[g].members.size();
    } else if (text.size() > kLongestNote) {
      for (std::size_t e = 0; e < edits.size(); ++e)
        if (group_of[edits[e].entry] == g) result.unplaced.push_back(e);
      continue;
    } else if (const uint64_t begin = static_cast<uint64_t>(window.NoteStart) - 1;
               ShowsNote(window, old_size) && text.size() <= static_cast<std::size_t>(window.NoteLength) &&
               begin + text.size() <= old_size && !shown.OthersShow(begin, begin + text.size(), g, group_of)) {
      image.notes.replace(begin, text.size(), text);
      start = window.NoteStart;
      result.in_place += groups[g].members.size();
    } else {
      // As the editor places a new note: just behind the end, with room
      // for the blank that a one-byte note needs behind it.
      const uint64_t first = image.notes.size() + 1;
      if (first + std::max<uint64_t>(text.size(), 2) - 1 > kLastStart) {
        for (std::size_t e = 0; e < edits.size(); ++e)
          if (group_of[edits[e].entry] == g) result.unplaced.push_back(e);
        continue;
      }
      start = static_cast<int32_t>(first);
      image.notes += text;
      last_appended = g;
      result.appended += groups[g].members.size();
    }
    for (const std::size_t i : groups[g].members) {
      entries[i].NoteStart = start;
      entries[i].NoteLength = static_cast<int16_t>(text.size());
    }
  }
  // A window that starts on the file's last byte does not load.
  if (last_appended != kNone && edits[groups[last_appended].edit].text.size() == 1) image.notes.push_back(' ');
  std::sort(result.unplaced.begin(), result.unplaced.end());

  if (image.notes.size() == old_size) return result;
  // Only windows that reach past the old end can show the added bytes.
  const std::string_view before = std::string_view(image.notes).substr(0, old_size);
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const auto& record = entries[i];
    if (group_of[i] != kNone || record.NoteStart <= 0 || record.NoteLength <= 0) continue;
    if (static_cast<uint64_t>(record.NoteStart) - 1 + static_cast<uint64_t>(record.NoteLength) <= old_size) continue;
    if (DataImage::LoadNoteWindow(before, record) != DataImage::LoadNoteWindow(image.notes, record))
      result.disturbed.push_back(i);
  }
  return result;
}

}  // namespace tools
