/*
 * Orders the source's whole entry list once, in the constructor, then hands it out from memory in
 * slices.
 */
#include "tools/model/collated_source.h"

#include <algorithm>

namespace tools {

CollatedSource::CollatedSource(const ExportSource& source, const Collation& collation, const Cp437Codec& codec)
    : source_(source), entries_(collation.Order(source.ReadAllEntries(), codec)) {}

std::string CollatedSource::ReadEntries(const EntryBlock& block) const {
  const EntrySpan records = entries_.records();
  const std::string_view bytes = records.Bytes();
  // The last block holds whatever remains; with no records, block is never called and only the
  // tail returns.
  for (std::size_t first = 0; first < records.size(); first += kBlockEntries) {
    const std::size_t count = std::min(kBlockEntries, records.size() - first);
    block(first, EntrySpan(bytes.substr(first * EntryView::kSize, count * EntryView::kSize)));
  }
  return std::string(entries_.tail());
}

}  // namespace tools
