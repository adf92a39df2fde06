#include "tools/model/dictionary_order.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <numeric>
#include <span>
#include <string>
#include <vector>

#include "editor/verb_order.h"

namespace tools {
namespace {
constexpr std::size_t kRecord = EntryView::kSize;
}  // namespace

EntryList ExitPassOrder(const EntryList& entries) {
  std::size_t sorted = entries.size();
  if (sorted > 0 && editor::IsBlankVerb(entries[sorted - 1].Verb())) --sorted;

  const std::string_view records = entries.RecordBytes();
  std::string order;
  if (sorted <= static_cast<std::size_t>(std::numeric_limits<int16_t>::max())) {
    // The editor's own pass, so that even entries with equal verbs come out
    // as it leaves them.
    order.assign(records.substr(0, sorted * kRecord));
    const std::span<uint8_t> bytes(reinterpret_cast<uint8_t*>(order.data()), order.size());
    const auto cut = static_cast<std::size_t>(editor::SortForExitPass(bytes, static_cast<int16_t>(sorted)));
    order.resize((sorted - cut) * kRecord);
  } else {
    // More entries than the editor takes: the same order of verbs.
    std::vector<std::size_t> picks(sorted);
    std::iota(picks.begin(), picks.end(), std::size_t{0});
    std::stable_sort(picks.begin(), picks.end(), [&entries](std::size_t a, std::size_t b) {
      return editor::CompareVerbs(entries[a].Verb(), entries[b].Verb()) < 0;
    });
    order.reserve(sorted * kRecord);
    for (const std::size_t pick : picks)
      if (!entries[pick].IsDeleted()) order += entries[pick].Bytes();
  }
  // A blank last entry is never marked deleted: it stays behind the others.
  order += records.substr(sorted * kRecord);
  return EntryList(std::move(order));
}

}  // namespace tools
