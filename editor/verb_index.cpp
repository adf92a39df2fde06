#include "editor/verb_index.h"

#include <algorithm>
#include <cstring>
#include <numeric>

namespace editor {

namespace {

// Byte order of the verb fields (as unsigned bytes), then entry number.
bool Before(std::string_view a, int32_t a_number, std::string_view b, int32_t b_number) {
  const int order = std::memcmp(a.data(), b.data(), VerbIndex::kVerbSize);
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

void VerbIndex::MarkBuilt() {
  order_.resize(Known());
  std::iota(order_.begin(), order_.end(), 1);
  std::sort(order_.begin(), order_.end(),
            [&](int32_t a, int32_t b) { return Before(VerbOf(a), a, VerbOf(b), b); });
  built_ = true;
}

void VerbIndex::Set(int32_t number, std::string_view verb) {
  if (number < 1 || verb.size() != kVerbSize) return;
  const std::size_t at = static_cast<std::size_t>(number - 1) * kVerbSize;
  const auto known = static_cast<int32_t>(Known());
  if (number <= known) {
    if (built_) order_.erase(Place(VerbOf(number), number));
  } else {
    // Entries between the last known one and this one read as zeros: a
    // gap in the file holds zeros, which no typed verb matches either way.
    verbs_.resize(at + kVerbSize, '\0');
    if (built_ && number > known + 1) {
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
  return std::memcmp(VerbOf(*it).data(), verb.data(), kVerbSize) == 0 ? *it : 0;
}

}  // namespace editor
