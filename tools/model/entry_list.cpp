/*
 * Converts between decoded VerbRecords and the file's bytes, where the records stand back to back,
 * so that a list changed in memory can be written out and read again.
 */
#include "tools/model/entry_list.h"

#include <array>
#include <cstring>

namespace tools {

editor::VerbRecord EntryView::Record() const {
  std::array<uint8_t, kSize> bytes{};
  std::memcpy(bytes.data(), bytes_, kSize);
  return editor::VerbRecord::Decode(bytes);
}

EntryList EntryList::FromRecords(const std::vector<editor::VerbRecord>& list, std::string_view tail) {
  std::string bytes;
  bytes.reserve(list.size() * EntryView::kSize + tail.size());
  for (const auto& record : list) {
    const auto encoded = record.Encode();
    bytes.append(reinterpret_cast<const char*>(encoded.data()), encoded.size());
  }
  // A tail shorter than one record leaves size() unchanged, since that divides the bytes by 96 and
  // drops the remainder.
  bytes += tail;
  return EntryList(std::move(bytes));
}

std::vector<editor::VerbRecord> EntryList::Records() const {
  std::vector<editor::VerbRecord> decoded;
  decoded.reserve(size());
  for (const EntryView entry : records()) decoded.push_back(entry.Record());
  return decoded;
}

}  // namespace tools
