#include "tools/model/dictionary_order.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "support/record_sort.h"
#include "support/trim_blanks.h"

namespace tools {
namespace {
constexpr std::size_t kRecord = editor::VerbRecord::kSize;

uint8_t Folded(char c) {
  const auto byte = static_cast<uint8_t>(c);
  return byte >= 'a' && byte <= 'z' ? static_cast<uint8_t>(byte - 32) : byte;
}

bool VerbBefore(const editor::VerbRecord& a, const editor::VerbRecord& b) {
  return std::lexicographical_compare(a.Verb.begin(), a.Verb.end(), b.Verb.begin(), b.Verb.end(),
                                      [](char x, char y) { return Folded(x) < Folded(y); });
}
}  // namespace

std::vector<editor::VerbRecord> ExitPassOrder(const std::vector<editor::VerbRecord>& entries) {
  std::size_t sorted = entries.size();
  if (sorted > 0 && support::TrimBlanks(entries.back().Verb).empty()) --sorted;

  std::vector<editor::VerbRecord> order;
  order.reserve(entries.size());
  if (sorted <= static_cast<std::size_t>(std::numeric_limits<int16_t>::max())) {
    // The editor's own sort, so that even entries with equal verbs come out
    // as the pass leaves them.
    std::vector<uint8_t> bytes(sorted * kRecord);
    for (std::size_t i = 0; i < sorted; ++i) {
      const auto record = entries[i].Encode();
      std::copy(record.begin(), record.end(), bytes.begin() + static_cast<std::ptrdiff_t>(i * kRecord));
    }
    support::SortRecords(bytes.data(), static_cast<int16_t>(sorted), 0, static_cast<uint16_t>(kRecord), 0,
                         static_cast<int16_t>(editor::VerbRecord::kVerbSize));
    for (std::size_t i = 0; i < sorted; ++i)
      order.push_back(editor::VerbRecord::Decode(std::span<const uint8_t, kRecord>(bytes.data() + i * kRecord, kRecord)));
  } else {
    // More entries than the editor takes: the same order of verbs.
    order.assign(entries.begin(), entries.begin() + static_cast<std::ptrdiff_t>(sorted));
    std::stable_sort(order.begin(), order.end(), VerbBefore);
  }
  order.insert(order.end(), entries.begin() + static_cast<std::ptrdiff_t>(sorted), entries.end());
  std::erase_if(order, [](const editor::VerbRecord& record) { return record.IsDeleted(); });
  return order;
}

}  // namespace tools
