/*
 * Lays entries end to end as fixed-width records of 24 + 2 + 4 + 2 + 64 = 96 bytes, with no header
 * or separator, so entry n, counted from 0, starts at byte 96 * n.
 */
#include "vterm/dictionary_bytes.h"

namespace host {
namespace {

// Longer text is cut and shorter text padded with spaces, which keeps later fields in place.
void AppendText(std::string& out, const std::string& text, std::size_t width) {
  const std::string cut = text.substr(0, width);
  out += cut;
  out.append(width - cut.size(), ' ');
}

// Lowest byte first: 0x1234 in 2 bytes gives 34 12.
void AppendLittleEndian(std::string& out, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

}  // namespace

std::string VerbListBytes(const std::vector<DictionaryEntry>& entries) {
  std::string bytes;
  for (const DictionaryEntry& entry : entries) {
    AppendText(bytes, entry.verb, 24);
    AppendLittleEndian(bytes, static_cast<uint16_t>(entry.flags), 2);
    AppendLittleEndian(bytes, static_cast<uint32_t>(entry.note_start), 4);
    AppendLittleEndian(bytes, static_cast<uint16_t>(entry.note_length), 2);
    AppendText(bytes, entry.definition, 64);
  }
  return bytes;
}

}  // namespace host
