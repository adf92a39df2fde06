#include "tools/model/compact_journal.h"

#include <charconv>

namespace tools {
namespace {
constexpr std::string_view kHeader = "verbtool compact journal 2\n";

std::optional<uint64_t> ReadNumber(std::string_view& bytes, char end) {
  const std::size_t at = bytes.find(end);
  if (at == std::string_view::npos || at == 0) return std::nullopt;
  uint64_t value = 0;
  const auto [ptr, error] = std::from_chars(bytes.data(), bytes.data() + at, value);
  if (error != std::errc() || ptr != bytes.data() + at) return std::nullopt;
  bytes.remove_prefix(at + 1);
  return value;
}
}  // namespace

uint64_t FileChecksum(std::string_view bytes) {
  uint64_t hash = 0xCBF29CE484222325u;
  for (const char c : bytes) {
    hash ^= static_cast<uint8_t>(c);
    hash *= 0x100000001B3u;
  }
  return hash;
}

std::string CompactJournal::Encode() const {
  std::string out(kHeader);
  out += std::to_string(old_list_size) + " " + std::to_string(old_list_checksum) + " ";
  out += std::to_string(old_notes_size) + " " + std::to_string(old_notes_checksum) + " " + std::to_string(notes_size) +
         " " + std::to_string(notes_checksum) + " " + std::to_string(verb_list.size()) + "\n";
  out += verb_list;
  return out;
}

std::optional<CompactJournal> CompactJournal::Decode(std::string_view bytes) {
  if (bytes.substr(0, kHeader.size()) != kHeader) return std::nullopt;
  bytes.remove_prefix(kHeader.size());
  CompactJournal journal;
  const auto old_list = ReadNumber(bytes, ' ');
  const auto old_list_sum = ReadNumber(bytes, ' ');
  const auto old_size = ReadNumber(bytes, ' ');
  const auto old_checksum = ReadNumber(bytes, ' ');
  const auto size = ReadNumber(bytes, ' ');
  const auto checksum = ReadNumber(bytes, ' ');
  const auto list_size = ReadNumber(bytes, '\n');
  if (!old_list || !old_list_sum || !old_size || !old_checksum || !size || !checksum || !list_size || bytes.size() != *list_size)
    return std::nullopt;
  journal.old_list_size = *old_list;
  journal.old_list_checksum = *old_list_sum;
  journal.old_notes_size = *old_size;
  journal.old_notes_checksum = *old_checksum;
  journal.notes_size = *size;
  journal.notes_checksum = *checksum;
  journal.verb_list.assign(bytes);
  return journal;
}

bool CompactJournal::DescribesNotes(std::string_view notes) const {
  return notes.size() == notes_size && FileChecksum(notes) == notes_checksum;
}

}  // namespace tools

namespace tools {
bool CompactJournal::DescribesOldList(std::string_view list) const {
  return list.size() == old_list_size && FileChecksum(list) == old_list_checksum;
}

bool CompactJournal::DescribesOldNotes(std::string_view notes) const {
  return notes.size() == old_notes_size && FileChecksum(notes) == old_notes_checksum;
}
}  // namespace tools
