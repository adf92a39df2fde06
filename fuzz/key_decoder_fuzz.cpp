// Feeds fuzzed terminal input to the key decoder.  Input layout:
//   1 byte   options: bit 0 UTF-8 terminal, bit 1 the terminal's own
//            sequences of a typical description, bit 2 escape delays
//            passing between reads, bit 3 three sequences from the input
//   1 byte   seed for the lengths of the reads
//   (bit 3)  three sequences: a length byte (0 to 7) and that many bytes
//            after an Esc, then a key byte
//   then the bytes the terminal sends.
// Without delays between the reads, how the bytes are split into reads must
// not change the keys; after the delay has passed twice without input,
// nothing is left waiting.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "host/key_decoder.h"

namespace {

constexpr std::size_t kMaxInput = 4096;
constexpr uint8_t kKeyCount = static_cast<uint8_t>(host::NamedKey::kEscape) + 1;

std::vector<host::KeySequence> DescriptionSequences() {
  using host::NamedKey;
  return {
      {"\x1bOP", NamedKey::kF1, {}},      {"\x1bOQ", NamedKey::kF2, {}},     {"\x1b[15~", NamedKey::kF5, {}},
      {"\x1bOH", NamedKey::kHome, {}},    {"\x1bOF", NamedKey::kEnd, {}},    {"\x1bOA", NamedKey::kUp, {}},
      {"\x1b[3~", NamedKey::kDelete, {}}, {"\x1b[2~", NamedKey::kInsert, {}}, {"\x1b[1;2P", NamedKey::kF1, {true}},
      {"\x1b[[A", NamedKey::kF1, {}},     {"\x1b[Z", NamedKey::kTab, {true}},
  };
}

std::vector<console::PcKey> Decode(const host::KeyDecoder& fresh, std::string_view bytes, uint8_t seed,
                                   bool delays) {
  host::KeyDecoder decoder = fresh;
  std::vector<console::PcKey> keys;
  uint32_t state = seed;
  std::size_t at = 0;
  while (at < bytes.size()) {
    state = state * 1103515245u + 12345u;
    const std::size_t read = 1 + (state >> 16) % 9;
    decoder.Feed(bytes.substr(at, read), keys);
    at += read;
    if (delays && ((state >> 8) & 3) == 0) decoder.Timeout(keys);
  }
  decoder.Timeout(keys);
  decoder.Timeout(keys);
  if (decoder.pending()) std::abort();
  return keys;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  if (size < 2 || size > kMaxInput) return 0;
  const uint8_t options = data[0];
  const uint8_t seed = data[1];
  std::string_view rest(reinterpret_cast<const char*>(data) + 2, size - 2);

  host::KeyDecoder decoder((options & 1) != 0);
  if ((options & 2) != 0) decoder.AddSequences(DescriptionSequences());
  if ((options & 8) != 0) {
    for (int i = 0; i < 3 && !rest.empty(); ++i) {
      const std::size_t length = static_cast<uint8_t>(rest[0]) % 8;
      if (rest.size() < 2 + length) break;
      host::KeySequence sequence;
      sequence.bytes = "\x1b" + std::string(rest.substr(1, length));
      const auto key_byte = static_cast<uint8_t>(rest[1 + length]);
      sequence.key = static_cast<host::NamedKey>(key_byte % kKeyCount);
      sequence.modifiers = {(key_byte & 0x20) != 0, (key_byte & 0x40) != 0, (key_byte & 0x80) != 0};
      rest.remove_prefix(2 + length);
      decoder.AddSequence(sequence);
    }
  }

  const bool delays = (options & 4) != 0;
  const std::vector<console::PcKey> split = Decode(decoder, rest, seed, delays);
  if (!delays) {
    // All bytes in one read.
    host::KeyDecoder whole = decoder;
    std::vector<console::PcKey> keys;
    whole.Feed(rest, keys);
    whole.Timeout(keys);
    if (keys != split) std::abort();
  }
  return 0;
}
