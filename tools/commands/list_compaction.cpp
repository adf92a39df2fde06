#include "tools/commands/list_compaction.h"

#include <algorithm>
#include <vector>

#include "editor/data_files.h"
#include "editor/verb_record.h"
#include "support/record_sort.h"
#include "support/trim_blanks.h"

namespace tools {
namespace {
constexpr std::size_t kRecord = editor::VerbRecord::kSize;
constexpr auto kMark = static_cast<uint8_t>(editor::VerbRecord::kDeletedMark);
}  // namespace

CompactedList CompactVerbList(std::string_view verb_list) {
  CompactedList result;
  result.bytes.assign(verb_list);
  // The editor counts whole records, and never more than its limit.
  const std::size_t whole = verb_list.size() / kRecord;
  int32_t count = static_cast<int32_t>(std::min<std::size_t>(whole, editor::DataFiles::kMaxEntries));
  if (count < 1) return result;

  // A blank last entry takes no part in the pass.
  const std::string_view last_verb =
      verb_list.substr(static_cast<std::size_t>(count - 1) * kRecord, editor::VerbRecord::kVerbSize);
  if (support::TrimBlanks(last_verb).empty()) --count;
  result.sorted = count;

  std::vector<uint8_t> image(verb_list.begin(), verb_list.end());
  const auto entries = static_cast<std::size_t>(count);
  int32_t deleted = 0;
  for (std::size_t i = 0; i < entries; ++i)
    if (image[i * kRecord] == kMark) ++deleted;

  support::SortRecords(image.data(), static_cast<int16_t>(count), 0, static_cast<uint16_t>(kRecord), 0,
                       static_cast<int16_t>(editor::VerbRecord::kVerbSize));

  // As the pass does: the marked entries go behind all others, keeping the
  // sorted order within each group, and are then cut together with all
  // that follows them.
  if (deleted > 0) {
    std::vector<uint8_t> kept;
    std::vector<uint8_t> marked;
    kept.reserve(entries * kRecord);
    for (std::size_t i = 0; i < entries; ++i) {
      const uint8_t* record = image.data() + i * kRecord;
      auto& group = record[0] == kMark ? marked : kept;
      group.insert(group.end(), record, record + kRecord);
    }
    std::copy(kept.begin(), kept.end(), image.begin());
    std::copy(marked.begin(), marked.end(), image.begin() + static_cast<std::ptrdiff_t>(kept.size()));
    image.resize(static_cast<std::size_t>(count - deleted) * kRecord);
  }
  result.cut = deleted;
  result.bytes.assign(image.begin(), image.end());
  result.changed = result.bytes != verb_list;
  return result;
}

}  // namespace tools
