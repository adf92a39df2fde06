#include "support/record_sort.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace support {
namespace {

// Text keys compare byte by byte with a to z folded onto A to Z.
constexpr std::array<uint8_t, 256> MakeFoldTable() {
  std::array<uint8_t, 256> table{};
  for (std::size_t b = 0; b < table.size(); ++b) {
    const auto byte = static_cast<uint8_t>(b);
    table[b] = (byte >= 'a' && byte <= 'z') ? static_cast<uint8_t>(byte - 32) : byte;
  }
  return table;
}
constexpr std::array<uint8_t, 256> kFold = MakeFoldTable();
}  // namespace

int CompareTextKeys(const uint8_t* a, const uint8_t* b, std::size_t width) {
  for (std::size_t k = 0; k < width; ++k) {
    const uint8_t x = kFold[a[k]];
    const uint8_t y = kFold[b[k]];
    if (x != y) return x < y ? -1 : 1;
  }
  return 0;
}

namespace {

uint64_t LoadLittleEndian(const uint8_t* bytes, int width) {
  uint64_t value = 0;
  for (int k = width - 1; k >= 0; --k) value = (value << 8) | bytes[k];
  return value;
}

// Each comparer yields negative, zero or positive for a record's key against
// the pivot's key.
struct TextKey {
  std::size_t width;
  int operator()(const uint8_t* a, const uint8_t* b) const { return CompareTextKeys(a, b, width); }
};

template <typename Signed, int kWidth>
struct IntegerKey {
  int operator()(const uint8_t* a, const uint8_t* b) const {
    // Conversion of the raw pattern to the signed type is modular (two's
    // complement), so this is the numeric order.
    const auto x = static_cast<Signed>(LoadLittleEndian(a, kWidth));
    const auto y = static_cast<Signed>(LoadLittleEndian(b, kWidth));
    return (x > y) - (x < y);
  }
};

// Floating keys are ordered by bit pattern read as sign and magnitude, with
// no floating-point arithmetic: negative zero ranks below positive zero and
// every pattern, NaNs included, has its place.  Setting the top bit of a
// positive pattern and inverting a negative one turns that order into plain
// unsigned order.
template <typename Unsigned, int kWidth>
struct FloatingKey {
  static Unsigned Ordinal(const uint8_t* bytes) {
    const auto bits = static_cast<Unsigned>(LoadLittleEndian(bytes, kWidth));
    constexpr Unsigned kSign = static_cast<Unsigned>(Unsigned{1} << (kWidth * 8 - 1));
    return (bits & kSign) != 0 ? static_cast<Unsigned>(~bits) : static_cast<Unsigned>(bits | kSign);
  }
  int operator()(const uint8_t* a, const uint8_t* b) const {
    const Unsigned x = Ordinal(a);
    const Unsigned y = Ordinal(b);
    return (x > y) - (x < y);
  }
};

// In place, eight bytes at a time and then byte by byte, through
// temporaries no larger than a word: no record-sized buffer is needed.
void ExchangeBytes(uint8_t* x, uint8_t* y, std::size_t count) {
  std::size_t k = 0;
  for (; k + 8 <= count; k += 8) {
    uint64_t a = 0;
    uint64_t b = 0;
    std::memcpy(&a, x + k, 8);
    std::memcpy(&b, y + k, 8);
    std::memcpy(x + k, &b, 8);
    std::memcpy(y + k, &a, 8);
  }
  for (; k < count; ++k) {
    const uint8_t t = x[k];
    x[k] = y[k];
    y[k] = t;
  }
}

// The sort context of one call.  Key kind and direction are template
// parameters so that nothing is decided anew at each comparison.
template <typename Compare, bool kDescending>
class RangeSorter {
 public:
  RangeSorter(uint8_t* first, std::size_t record_size, std::size_t key_offset, Compare compare)
      : first_(first), record_size_(record_size), key_offset_(key_offset), compare_(compare) {}

  // Partitions around the middle record, which stays where it stands and is
  // followed when an exchange moves it.  Only the smaller part is nested
  // into; the larger is taken by the loop, so the depth stays below
  // log2 of the count whatever the order of the input.
  void Sort(int32_t lo, int32_t hi) {
    while (lo < hi) {
      int32_t i = lo;
      int32_t j = hi;
      int32_t p = lo + (hi - lo) / 2;
      for (;;) {
        while (!UpwardStop(CompareWithPivot(i, p)) && i < hi) ++i;
        while (!DownwardStop(CompareWithPivot(j, p)) && j > lo) --j;
        if (i > j) break;
        if (i < j) {
          if (i == p) {
            p = j;
          } else if (j == p) {
            p = i;
          }
          Exchange(i, j);
        }
        ++i;
        --j;
        if (i > j) break;
      }
      // The parts lo..j and i..hi are disjoint, so their order of treatment
      // does not change the result.
      if (j - lo < hi - i) {
        if (lo < j) Sort(lo, j);
        lo = i;
      } else {
        if (i < hi) Sort(i, hi);
        hi = j;
      }
    }
  }

 private:
  uint8_t* Record(int32_t r) const { return first_ + static_cast<std::size_t>(r) * record_size_; }

  int CompareWithPivot(int32_t r, int32_t pivot) const {
    return compare_(Record(r) + key_offset_, Record(pivot) + key_offset_);
  }

  // The upward scan stops at a record not on the pivot's low side, the
  // downward scan at one not on its high side; equal keys stop both.
  static bool UpwardStop(int c) {
    if constexpr (kDescending) return c <= 0;
    return c >= 0;
  }
  static bool DownwardStop(int c) {
    if constexpr (kDescending) return c >= 0;
    return c <= 0;
  }

  void Exchange(int32_t a, int32_t b) const { ExchangeBytes(Record(a), Record(b), record_size_); }

  uint8_t* first_;
  std::size_t record_size_;
  std::size_t key_offset_;
  Compare compare_;
};

template <typename Compare>
void SortWith(uint8_t* first, int32_t count, bool descending, std::size_t record_size, std::size_t key_offset,
              Compare compare) {
  if (descending) {
    RangeSorter<Compare, true>(first, record_size, key_offset, compare).Sort(0, count - 1);
  } else {
    RangeSorter<Compare, false>(first, record_size, key_offset, compare).Sort(0, count - 1);
  }
}

}  // namespace

void SortRecords(uint8_t* FirstRecord, int16_t RecordCount, int16_t Descending, uint16_t RecordSize,
                 uint16_t KeyOffset, int16_t KeySize) {
  if (RecordCount <= 1 || FirstRecord == nullptr || RecordSize == 0) return;

  std::size_t width = 0;
  if (KeySize > 0) {
    width = static_cast<std::size_t>(KeySize);
  } else if (KeySize == kKeyInt16) {
    width = 2;
  } else if (KeySize == kKeyInt32 || KeySize == kKeySingle) {
    width = 4;
  } else if (KeySize == kKeyDouble || KeySize == kKeyInt64) {
    width = 8;
  } else {
    return;  // no such key kind
  }
  // A key reaching past its record would be read from the next one, or from
  // beyond the block for the last record.
  if (static_cast<std::size_t>(KeyOffset) + width > RecordSize) return;

  const int32_t count = RecordCount;
  const bool descending = Descending != 0;
  const std::size_t record_size = RecordSize;
  const std::size_t key_offset = KeyOffset;
  switch (KeySize) {
    case kKeyInt16:
      SortWith(FirstRecord, count, descending, record_size, key_offset, IntegerKey<int16_t, 2>{});
      break;
    case kKeyInt32:
      SortWith(FirstRecord, count, descending, record_size, key_offset, IntegerKey<int32_t, 4>{});
      break;
    case kKeyInt64:
      SortWith(FirstRecord, count, descending, record_size, key_offset, IntegerKey<int64_t, 8>{});
      break;
    case kKeySingle:
      SortWith(FirstRecord, count, descending, record_size, key_offset, FloatingKey<uint32_t, 4>{});
      break;
    case kKeyDouble:
      SortWith(FirstRecord, count, descending, record_size, key_offset, FloatingKey<uint64_t, 8>{});
      break;
    default:
      SortWith(FirstRecord, count, descending, record_size, key_offset, TextKey{width});
      break;
  }
}

}  // namespace support
