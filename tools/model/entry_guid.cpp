/*
 * Derives a repeatable GUID for an entry from its verb and from how many times that verb has come
 * up. EntryGuid hashes a fixed namespace with the two; EntryGuids does the counting, in an
 * open-addressed hash table whose verbs lie end to end in one string. The counts follow the order
 * of the calls to Next, so the same entries must be passed in the same order to get the same
 * GUIDs.
 */
#include "tools/model/entry_guid.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <functional>

#include "tools/model/sha1_library.h"

namespace tools {
namespace {

constexpr int HexValue(char c) {
  return c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
}

// The namespace's 16 bytes, from its text form (dashes skipped).
struct Namespace {
  Namespace() {
    std::size_t at = 0;
    for (std::size_t i = 0; i + 1 < kEntryGuidNamespace.size() && at < bytes.size(); ++i) {
      if (kEntryGuidNamespace[i] == '-') continue;
      // Two digits make a byte, '1' and 'f' giving 1 * 16 + 15 = 31. The extra step of i passes
      // the second digit, so dashes may stand only between pairs.
      bytes[at++] = static_cast<std::uint8_t>(HexValue(kEntryGuidNamespace[i]) * 16 + HexValue(kEntryGuidNamespace[i + 1]));
      ++i;
    }
  }
  std::array<std::uint8_t, 16> bytes{};
};

// A version 5 UUID: the first 16 bytes of SHA-1 over the namespace and the
// name, with the version and the variant of RFC 4122 set in them.
GuidText NameBasedUuid(const Sha1Library& sha1, const std::array<std::uint8_t, 16>& space, std::string_view name,
                       std::string_view suffix) {
  sha1_ctx context;
  sha1.init(&context);
  sha1.update(&context, space.size(), space.data());
  sha1.update(&context, name.size(), reinterpret_cast<const std::uint8_t*>(name.data()));
  sha1.update(&context, suffix.size(), reinterpret_cast<const std::uint8_t*>(suffix.data()));
  std::uint8_t digest[SHA1_DIGEST_SIZE];
  sha1.digest(&context, sizeof digest, digest);
  // The top four bits become the version, 0xab turning into 0x5b; in byte 8 the top two become the
  // variant, 0xff turning into 0xbf.
  digest[6] = static_cast<std::uint8_t>((digest[6] & 0x0f) | 0x50);
  digest[8] = static_cast<std::uint8_t>((digest[8] & 0x3f) | 0x80);
  static constexpr char kDigits[] = "0123456789abcdef";
  GuidText text;
  std::size_t at = 0;
  for (std::size_t i = 0; i < 16; ++i) {
    if (i == 4 || i == 6 || i == 8 || i == 10) text[at++] = '-';
    text[at++] = kDigits[digest[i] >> 4];
    text[at++] = kDigits[digest[i] & 0x0f];
  }
  return text;
}

}  // namespace

GuidText EntryGuid(std::string_view verb, std::size_t occurrence) {
  static const Namespace kNamespace;  // constant once made
  char suffix[24];
  std::size_t suffix_size = 0;
  if (occurrence > 1) {
    // The zero byte parts the verb from the number, so a second "run" does not hash like a verb
    // "run2". A first occurrence has no suffix, and its GUID stays the same if repeats are added
    // later.
    suffix[0] = '\0';
    suffix_size = static_cast<std::size_t>(std::to_chars(suffix + 1, suffix + sizeof suffix, occurrence).ptr - suffix);
  }
  static const Sha1Library& sha1 = LoadSha1Library();  // looked up once (a failed load throws, and is tried again)
  return NameBasedUuid(sha1, kNamespace.bytes, verb, std::string_view(suffix, suffix_size));
}

void EntryGuids::Grow() {
  std::vector<Slot> old = std::move(slots_);
  // The size stays a power of two, which the mask below relies on.
  slots_.assign(old.empty() ? 1024 : old.size() * 2, Slot{});
  const std::size_t mask = slots_.size() - 1;
  for (const Slot& slot : old) {
    if (slot.count == 0) continue;
    // The verbs in the old table are distinct, so the stored hash is enough to find each a free
    // slot, without comparing text.
    std::size_t at = slot.hash & mask;
    while (slots_[at].count != 0) at = (at + 1) & mask;
    slots_[at] = slot;
  }
}

GuidText EntryGuids::Next(std::string_view verb) {
  // Keeps at least half the slots free, so the search below always ends at a match or a free slot:
  // with 512 of 1024 used, the next call grows the table. It has to happen before the mask is
  // taken, as growing changes the size.
  if (2 * (used_ + 1) > slots_.size()) Grow();
  const std::size_t hash = std::hash<std::string_view>{}(verb);
  const std::size_t mask = slots_.size() - 1;
  std::size_t at = hash & mask;
  for (;; at = (at + 1) & mask) {
    Slot& slot = slots_[at];
    if (slot.count == 0) {
      slot = Slot{hash, texts_.size(), verb.size(), 1};
      texts_.append(verb);
      ++used_;
      return EntryGuid(verb, 1);
    }
    // The text is compared as well, since different verbs can have equal hashes.
    if (slot.hash == hash && std::string_view(texts_).substr(slot.offset, slot.length) == verb)
      return EntryGuid(verb, ++slot.count);
  }
}

}  // namespace tools
