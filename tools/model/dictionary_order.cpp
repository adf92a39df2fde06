#include "tools/model/dictionary_order.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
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

EntryList ExitPassOrder(EntryList entries) {
  // Rearranged in place: a second copy of a long list is what would cost.
  std::string bytes = std::move(entries).TakeBytes();
  bytes.resize(bytes.size() / kRecord * kRecord);  // a partial record has no place in the order
  const EntrySpan records(bytes);
  const std::size_t total = records.size();
  std::size_t sorted = total;
  if (sorted > 0 && editor::IsBlankVerb(records[sorted - 1].Verb())) --sorted;

  // Verbs in strictly rising order come out of any sort as they went in,
  // and then only the deleted ones go.  (A list the editor keeps is so.)
  bool rising = true;
  for (std::size_t i = 1; i < sorted && rising; ++i)
    rising = editor::CompareVerbs(records[i - 1].Verb(), records[i].Verb()) < 0;

  std::size_t kept = 0;
  if (rising) {
    for (std::size_t i = 0; i < sorted; ++i) {
      if (records[i].IsDeleted()) continue;
      if (kept != i) std::memmove(bytes.data() + kept * kRecord, bytes.data() + i * kRecord, kRecord);
      ++kept;
    }
  } else if (sorted <= static_cast<std::size_t>(std::numeric_limits<int16_t>::max())) {
    // The editor's own pass, so that even entries with equal verbs come out
    // as it leaves them.
    const std::span<uint8_t> list(reinterpret_cast<uint8_t*>(bytes.data()), sorted * kRecord);
    kept = sorted - static_cast<std::size_t>(editor::SortForExitPass(list, static_cast<int16_t>(sorted)));
  } else {
    // More entries than the editor takes: the same order of verbs.
    std::vector<std::size_t> picks(sorted);
    std::iota(picks.begin(), picks.end(), std::size_t{0});
    std::stable_sort(picks.begin(), picks.end(), [&records](std::size_t a, std::size_t b) {
      return editor::CompareVerbs(records[a].Verb(), records[b].Verb()) < 0;
    });
    std::string order;
    order.reserve(sorted * kRecord);
    for (const std::size_t pick : picks)
      if (!records[pick].IsDeleted()) order += records[pick].Bytes();
    std::memcpy(bytes.data(), order.data(), order.size());
    kept = order.size() / kRecord;
  }
  // A blank last entry is never marked deleted: it stays behind the others.
  std::memmove(bytes.data() + kept * kRecord, bytes.data() + sorted * kRecord, (total - sorted) * kRecord);
  bytes.resize((kept + total - sorted) * kRecord);
  return EntryList(std::move(bytes));
}

}  // namespace tools
