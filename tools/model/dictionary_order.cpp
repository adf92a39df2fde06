#include "tools/model/dictionary_order.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "editor/verb_order.h"

namespace tools {
namespace {
constexpr std::size_t kRecord = editor::VerbRecord::kSize;
}  // namespace

std::vector<editor::VerbRecord> ExitPassOrder(const std::vector<editor::VerbRecord>& entries) {
  std::size_t sorted = entries.size();
  if (sorted > 0 && editor::IsBlankVerb(entries.back().Verb)) --sorted;

  std::vector<editor::VerbRecord> order;
  order.reserve(entries.size());
  if (sorted <= static_cast<std::size_t>(std::numeric_limits<int16_t>::max())) {
    // The editor's own pass, so that even entries with equal verbs come out
    // as it leaves them.
    std::vector<uint8_t> bytes(sorted * kRecord);
    for (std::size_t i = 0; i < sorted; ++i) {
      const auto record = entries[i].Encode();
      std::copy(record.begin(), record.end(), bytes.begin() + static_cast<std::ptrdiff_t>(i * kRecord));
    }
    const auto cut = static_cast<std::size_t>(editor::SortForExitPass(bytes, static_cast<int16_t>(sorted)));
    for (std::size_t i = 0; i + cut < sorted; ++i)
      order.push_back(editor::VerbRecord::Decode(std::span<const uint8_t, kRecord>(bytes.data() + i * kRecord, kRecord)));
  } else {
    // More entries than the editor takes: the same order of verbs.
    order.assign(entries.begin(), entries.begin() + static_cast<std::ptrdiff_t>(sorted));
    std::stable_sort(order.begin(), order.end(), [](const editor::VerbRecord& a, const editor::VerbRecord& b) {
      return editor::CompareVerbs(a.Verb, b.Verb) < 0;
    });
    std::erase_if(order, [](const editor::VerbRecord& record) { return record.IsDeleted(); });
  }
  // A blank last entry is never marked deleted: it stays behind the others.
  order.insert(order.end(), entries.begin() + static_cast<std::ptrdiff_t>(sorted), entries.end());
  return order;
}

}  // namespace tools
