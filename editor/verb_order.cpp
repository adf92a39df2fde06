/*
 * Orders raw entry records in memory by their verb field and gathers the marked ones at the end,
 * where the returned count tells the caller how many to cut.
 */
#include "editor/verb_order.h"

#include <algorithm>
#include <cstddef>
#include <vector>

#include "editor/verb_record.h"
#include "support/record_sort.h"
#include "support/trim_blanks.h"

namespace editor {
namespace {
constexpr std::size_t kRecord = VerbRecord::kSize;
constexpr auto kMark = static_cast<uint8_t>(VerbRecord::kDeletedMark);
}  // namespace

int CompareVerbs(std::string_view a, std::string_view b) {
  const std::size_t n = std::min(a.size(), b.size());
  const int order = support::CompareTextKeys(reinterpret_cast<const uint8_t*>(a.data()),
                                             reinterpret_cast<const uint8_t*>(b.data()), n);
  if (order != 0) return order;
  // "geh" against "gehen" compares three bytes, finds them equal and gives -1 by length.
  return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

bool IsBlankVerb(std::string_view verb) { return support::TrimBlanks(verb).empty(); }

// The span must hold at least count * kRecord bytes; a count below 1 leaves it untouched.
int32_t SortForExitPass(std::span<uint8_t> records, int16_t count) {
  if (count < 1) return 0;
  const auto entries = static_cast<std::size_t>(count);
  int32_t deleted = 0;
  for (std::size_t i = 0; i < entries; ++i)
    if (records[i * kRecord] == kMark) ++deleted;

  support::SortRecords(records.data(), count, 0, static_cast<uint16_t>(kRecord), 0,
                       static_cast<int16_t>(VerbRecord::kVerbSize));

  // Entries whose verb begins above "~" sort behind the marked ones; move
  // every marked entry behind all others, keeping the sorted order within
  // each group, so that the cut takes only marked entries.
  if (deleted > 0) {
    // The groups are built in separate buffers because writing in place would overwrite records
    // not yet read. With five records, two of them marked, kept takes 288 bytes and the marked
    // ones are copied back from offset 288.
    std::vector<uint8_t> kept;
    std::vector<uint8_t> marked;
    kept.reserve(entries * kRecord);
    for (std::size_t i = 0; i < entries; ++i) {
      const uint8_t* record = records.data() + i * kRecord;
      auto& group = record[0] == kMark ? marked : kept;
      group.insert(group.end(), record, record + kRecord);
    }
    std::copy(kept.begin(), kept.end(), records.begin());
    std::copy(marked.begin(), marked.end(), records.begin() + static_cast<std::ptrdiff_t>(kept.size()));
  }
  return deleted;
}

}  // namespace editor
