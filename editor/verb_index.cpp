#include "editor/verb_index.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <numeric>

namespace editor {

namespace {

static_assert(VerbIndex::kVerbSize % 8 == 0);

// Eight bytes of a verb as a number that orders as the bytes do (unsigned,
// the first byte highest).
uint64_t Word(const char* bytes) {
  uint64_t word;
  std::memcpy(&word, bytes, sizeof word);
  if constexpr (std::endian::native == std::endian::little) word = __builtin_bswap64(word);
  return word;
}

// -1, 0 or 1: the byte order of two verb fields (unsigned bytes), compared
// eight bytes at a time (the build compares every entry at least once).
int Compare(const char* a, const char* b) {
  for (std::size_t at = 0; at < VerbIndex::kVerbSize; at += 8) {
    const uint64_t x = Word(a + at);
    const uint64_t y = Word(b + at);
    if (x != y) return x < y ? -1 : 1;
  }
  return 0;
}

// Byte order of the verb fields, then entry number.
bool Before(std::string_view a, int32_t a_number, std::string_view b, int32_t b_number) {
  const int order = Compare(a.data(), b.data());
  return order < 0 || (order == 0 && a_number < b_number);
}

}  // namespace

void VerbIndex::Clear() {
  built_ = false;
  verbs_.clear();
  verbs_.shrink_to_fit();
  order_.clear();
  order_.shrink_to_fit();
}

std::string_view VerbIndex::VerbOf(int32_t number) const {
  if (number < 1 || static_cast<std::size_t>(number) > Known()) return {};
  return {verbs_.data() + static_cast<std::size_t>(number - 1) * kVerbSize, kVerbSize};
}

std::vector<int32_t>::iterator VerbIndex::Place(std::string_view verb, int32_t number) {
  return std::lower_bound(order_.begin(), order_.end(), number, [&](int32_t held, int32_t) {
    return Before(VerbOf(held), held, verb, number);
  });
}

void VerbIndex::Reserve(int32_t count) {
  if (count > 0) verbs_.reserve(static_cast<std::size_t>(count) * kVerbSize);
}

void VerbIndex::Append(std::span<const uint8_t> records, std::size_t record_size) {
  if (record_size < kVerbSize) return;
  const std::size_t count = records.size() / record_size;
  if (built_) {
    for (std::size_t i = 0; i < count; ++i)
      Set(static_cast<int32_t>(Known() + 1),
          std::string_view(reinterpret_cast<const char*>(records.data() + i * record_size), kVerbSize));
    return;
  }
  const std::size_t at = verbs_.size();
  verbs_.resize(at + count * kVerbSize);
  char* out = verbs_.data() + at;
  for (std::size_t i = 0; i < count; ++i) std::memcpy(out + i * kVerbSize, records.data() + i * record_size, kVerbSize);
}

void VerbIndex::MarkBuilt() {
  const std::size_t known = Known();
  order_.resize(known);
  std::iota(order_.begin(), order_.end(), 1);
  // A list is mostly in order already (the exit pass sorts it, and new
  // entries go behind): the entries up to the first one out of order are
  // left as they are, only the rest is sorted and merged in.
  const char* verbs = verbs_.data();
  std::size_t in_order = known == 0 ? 0 : 1;
  while (in_order < known && Compare(verbs + (in_order - 1) * kVerbSize, verbs + in_order * kVerbSize) <= 0)
    ++in_order;
  if (in_order < known) {
    const auto before = [&](int32_t a, int32_t b) { return Before(VerbOf(a), a, VerbOf(b), b); };
    const auto rest = order_.begin() + static_cast<std::ptrdiff_t>(in_order);
    std::sort(rest, order_.end(), before);
    std::inplace_merge(order_.begin(), rest, order_.end(), before);
  }
  built_ = true;
}

void VerbIndex::Set(int32_t number, std::string_view verb) {
  if (number < 1 || verb.size() != kVerbSize) return;
  const std::size_t at = static_cast<std::size_t>(number - 1) * kVerbSize;
  const auto known = static_cast<int32_t>(Known());
  if (number == known + 1) {
    // The next entry (every entry of the first build): no zeros first.
    verbs_.insert(verbs_.end(), verb.begin(), verb.end());
    if (built_) order_.insert(Place(verb, number), number);
    return;
  }
  if (number <= known) {
    if (built_) order_.erase(Place(VerbOf(number), number));
  } else {
    // Entries between the last known one and this one read as zeros: a
    // gap in the file holds zeros, which no typed verb matches either way.
    verbs_.resize(at + kVerbSize, '\0');
    if (built_) {
      // All of them go behind the zero verbs already held (lower numbers).
      const std::string_view zeros = VerbOf(number);
      const auto gap = Place(zeros, known + 1);
      std::vector<int32_t> numbers(static_cast<std::size_t>(number - known - 1));
      std::iota(numbers.begin(), numbers.end(), known + 1);
      order_.insert(gap, numbers.begin(), numbers.end());
    }
  }
  std::memcpy(verbs_.data() + at, verb.data(), kVerbSize);
  if (built_) order_.insert(Place(verb, number), number);
}

int32_t VerbIndex::First(std::string_view verb, int32_t count) const {
  if (!built_ || verb.size() != kVerbSize || count < 1) return 0;
  const auto it = std::lower_bound(order_.begin(), order_.end(), 0, [&](int32_t held, int32_t) {
    return Before(VerbOf(held), held, verb, 0);
  });
  if (it == order_.end() || *it > count) return 0;
  return Compare(VerbOf(*it).data(), verb.data()) == 0 ? *it : 0;
}

}  // namespace editor
