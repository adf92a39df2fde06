#include "tools/model/entry_list.h"

#include <array>
#include <cstring>

namespace tools {

editor::VerbRecord EntryView::Record() const {
  std::array<uint8_t, kSize> bytes{};
  std::memcpy(bytes.data(), bytes_, kSize);
  return editor::VerbRecord::Decode(bytes);
}

EntryList::EntryList(std::string verb_list) : bytes_(std::move(verb_list)), count_(bytes_.size() / EntryView::kSize) {}

EntryList EntryList::FromRecords(const std::vector<editor::VerbRecord>& records, std::string_view tail) {
  std::string bytes;
  bytes.reserve(records.size() * EntryView::kSize + tail.size());
  for (const auto& record : records) {
    const auto encoded = record.Encode();
    bytes.append(reinterpret_cast<const char*>(encoded.data()), encoded.size());
  }
  bytes += tail;
  return EntryList(std::move(bytes));
}

std::vector<editor::VerbRecord> EntryList::Records() const {
  std::vector<editor::VerbRecord> records;
  records.reserve(count_);
  for (const EntryView entry : *this) records.push_back(entry.Record());
  return records;
}

}  // namespace tools
