/*
 * Checks SortRecords, which sorts a block of fixed-size records in place: the order it leaves,
 * whether records stay whole, and whether a block with nothing to sort goes unwritten. Records
 * builds a block from a list of keys and numbers the records, so that after a sort Order tells
 * which record stands where and Whole compares their bytes. KindCases gives keys already in
 * ascending order and Shuffles mixes them, so the expected order follows from the shuffle; for
 * equal keys ModelSort works it out. ExpectNoStore sorts on read-only pages, and OnSmallStack
 * sorts the largest count with little stack.
 */
#include "support/record_sort.h"

#include <gtest/gtest.h>
#include <pthread.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <numeric>
#include <random>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// Goes by the string's length, so zero bytes inside the text are kept, and a character such as
// \xff becomes the byte 255.
Bytes Text(const std::string& s) { return Bytes(s.begin(), s.end()); }

// Writes the lowest byte first whatever the host's own order is: the int16_t -256 is 0xFF00 and
// gives the bytes 00 FF.
template <typename T>
Bytes LittleEndian(T value) {
  using U = std::make_unsigned_t<T>;
  // Unsigned, so that the shifts below bring in zeros and not copies of the sign.
  auto bits = static_cast<U>(value);
  Bytes out(sizeof(T));
  for (auto& b : out) {
    b = static_cast<uint8_t>(bits & 0xFFu);
    bits = static_cast<U>(bits >> 8);
  }
  return out;
}
// Takes the bit pattern, not the number, so the sign of a zero or of a NaN survives: -0.0f gives
// 00 00 00 80.
Bytes Single(float f) { return LittleEndian(std::bit_cast<int32_t>(f)); }
Bytes Double(double d) { return LittleEndian(std::bit_cast<int64_t>(d)); }

// Records with the key three bytes in, the record's number in its last two
// bytes and every other byte a pattern of that number, so that a record torn
// apart or mixed with another one is seen.
class Records {
 public:
  // An odd offset, so the number key of the first record lies unaligned.
  static constexpr uint16_t kKeyOffset = 3;

  // A record_size of 0 derives the size from the widest key: 4-byte keys give 3 + 4 + 3 = 10,
  // which leaves one pattern byte between the key and the record's number. A size passed in must
  // have room for the offset, the key and the two number bytes, since nothing checks it here.
  Records(const std::vector<Bytes>& keys, uint16_t record_size = 0) : keys_(keys) {
    std::size_t width = 0;
    for (const auto& k : keys) width = std::max(width, k.size());
    size_ = record_size != 0 ? record_size : static_cast<uint16_t>(kKeyOffset + width + 3);
    bytes_.resize(keys.size() * size_);
    for (std::size_t r = 0; r < keys.size(); ++r) Fill(r);
  }

  // The count goes on as given and may be smaller than the number of records, but must not exceed
  // it, or the sort would run past the block.
  void Sort(int16_t count, int16_t descending, int16_t key_size) {
    support::SortRecords(bytes_.data(), count, descending, size_, kKeyOffset, key_size);
  }
  // The cast holds for up to 32767 records.
  void SortAll(int16_t descending, int16_t key_size) {
    Sort(static_cast<int16_t>(keys_.size()), descending, key_size);
  }

  // Number of the record standing at each position.
  std::vector<int> Order() const {
    std::vector<int> order;
    for (std::size_t r = 0; r < keys_.size(); ++r) {
      const uint8_t* rec = bytes_.data() + r * size_;
      // Low byte first: record 300 carries 0x2C and 0x01, which give 0x2C | 0x100 = 300 again.
      order.push_back(rec[size_ - 2] | (rec[size_ - 1] << 8));
    }
    return order;
  }

  // Every position holds one whole original record, each record once.
  ::testing::AssertionResult Whole() const {
    const std::vector<int> order = Order();
    std::vector<bool> seen(keys_.size());
    for (std::size_t r = 0; r < order.size(); ++r) {
      const auto id = static_cast<std::size_t>(order[r]);
      // The range is tested before the number is used as an index, because torn records can yield
      // any value up to 65535. With as many positions as records and no number seen twice, none
      // can be missing either.
      if (id >= keys_.size() || seen[id]) return ::testing::AssertionFailure() << "record " << id << " at " << r;
      seen[id] = true;
      if (std::memcmp(bytes_.data() + r * size_, Expected(id).data(), size_) != 0)
        return ::testing::AssertionFailure() << "record " << id << " torn at " << r;
    }
    return ::testing::AssertionSuccess();
  }

  const Bytes& bytes() const { return bytes_; }
  uint16_t size() const { return size_; }

 private:
  // Rebuilds a record from its number alone, so Whole needs no copy of the unsorted block. The
  // order of the writes matters: the pattern covers the whole record first, then the key and the
  // number go over it.
  Bytes Expected(std::size_t id) const {
    Bytes rec(size_);
    // The cast wraps at 256; record 2 starts with 2 * 7 + 1 = 15, record 3 with 22.
    for (std::size_t b = 0; b < size_; ++b) rec[b] = static_cast<uint8_t>(id * 7 + b * 13 + 1);
    std::copy(keys_[id].begin(), keys_[id].end(), rec.begin() + kKeyOffset);
    rec[size_ - 2] = static_cast<uint8_t>(id & 0xFF);
    rec[size_ - 1] = static_cast<uint8_t>(id >> 8);
    return rec;
  }
  void Fill(std::size_t r) {
    const Bytes rec = Expected(r);
    std::copy(rec.begin(), rec.end(), bytes_.begin() + static_cast<std::ptrdiff_t>(r * size_));
  }

  // Stays in the original order and is indexed by record number; the sort moves bytes_ only.
  std::vector<Bytes> keys_;
  uint16_t size_ = 0;
  Bytes bytes_;
};

std::vector<int> Reversed(std::vector<int> v) {
  std::reverse(v.begin(), v.end());
  return v;
}

// Keys of every kind, each list in ascending order for the routine's
// ordering rule, so the expected order of any shuffle is known.
struct KindCase {
  const char* name;
  // The width in bytes for text keys, or one of the negative codes for the number kinds.
  int16_t key_size;
  std::vector<Bytes> ascending;
};

// Neighbours in a list must differ under the ordering rule, or the expected order would not be the
// only one. For text this means after folding: "[" follows "Zed" because small letters count as
// capitals. For floating point the sign ranks zeros and NaNs too: the negative NaN comes first,
// -0.0 before 0.0, the positive NaN last.
std::vector<KindCase> KindCases() {
  // The smallest positive value; it would tie with zero if tiny numbers were rounded away.
  const float fmin = std::numeric_limits<float>::denorm_min();
  const float finf = std::numeric_limits<float>::infinity();
  const double dinf = std::numeric_limits<double>::infinity();
  return {
      {"text",
       4,
       {Text("    "), Text("0   "), Text("ab  "), Text("abc "), Text("Bear"), Text("cat "), Text("Zed "),
        Text("[   "), Text("`   "), Text("{   "), Text("}   "), Text("~   "), Text("\x7f   "), Text("\xff   ")}},
      {"int16",
       support::kKeyInt16,
       {LittleEndian<int16_t>(-32768), LittleEndian<int16_t>(-256), LittleEndian<int16_t>(-1), LittleEndian<int16_t>(0),
        LittleEndian<int16_t>(1), LittleEndian<int16_t>(255), LittleEndian<int16_t>(256), LittleEndian<int16_t>(32767)}},
      {"int32",
       support::kKeyInt32,
       {LittleEndian<int32_t>(std::numeric_limits<int32_t>::min()), LittleEndian<int32_t>(-65536),
        LittleEndian<int32_t>(-65535), LittleEndian<int32_t>(-1), LittleEndian<int32_t>(0), LittleEndian<int32_t>(65535),
        LittleEndian<int32_t>(65536), LittleEndian<int32_t>(std::numeric_limits<int32_t>::max())}},
      {"int64",
       support::kKeyInt64,
       {LittleEndian<int64_t>(std::numeric_limits<int64_t>::min()), LittleEndian<int64_t>(-(int64_t{1} << 32)),
        LittleEndian<int64_t>(-1), LittleEndian<int64_t>(0), LittleEndian<int64_t>((int64_t{1} << 32) - 1),
        LittleEndian<int64_t>(int64_t{1} << 32), LittleEndian<int64_t>(int64_t{1} << 48),
        LittleEndian<int64_t>(std::numeric_limits<int64_t>::max())}},
      {"single",
       support::kKeySingle,
       {Single(-std::nanf("")), Single(-finf), Single(-2.5f), Single(-1.0f), Single(-fmin), Single(-0.0f), Single(0.0f),
        Single(fmin), Single(1.0f), Single(2.5f), Single(finf), Single(std::nanf(""))}},
      {"double",
       support::kKeyDouble,
       {Double(-std::nan("")), Double(-dinf), Double(-1e300), Double(-2.5), Double(-1.0), Double(-0.0), Double(0.0),
        Double(1e-300), Double(1.0), Double(2.5), Double(dinf), Double(std::nan(""))}},
  };
}

// Shuffles that expose a wrong direction, a wrong byte order or a comparison
// taken as unsigned: reversed, interleaved and seeded random.
std::vector<std::vector<int>> Shuffles(std::size_t n) {
  std::vector<std::vector<int>> out;
  std::vector<int> v(n);
  std::iota(v.begin(), v.end(), 0);
  out.push_back(Reversed(v));
  std::vector<int> inter;
  // Even numbers first, then odd ones: five keys give 0 2 4 1 3.
  for (std::size_t k = 0; k < n; k += 2) inter.push_back(static_cast<int>(k));
  for (std::size_t k = 1; k < n; k += 2) inter.push_back(static_cast<int>(k));
  out.push_back(inter);
  // The fixed seed repeats the same shuffles on each run. Callers work out the expected order from
  // the shuffle itself, so it does not matter which ones the library produces.
  std::mt19937 rng(12345);
  for (int s = 0; s < 5; ++s) {
    std::shuffle(v.begin(), v.end(), rng);
    out.push_back(v);
  }
  return out;
}

TEST(SortRecordsKinds, EveryKindSortsBothWays) {
  for (const KindCase& kind : KindCases()) {
    for (const std::vector<int>& shuffle : Shuffles(kind.ascending.size())) {
      std::vector<Bytes> keys;
      for (int k : shuffle) keys.push_back(kind.ascending[static_cast<std::size_t>(k)]);
      // Expected: positions of the shuffled records in ascending order.
      std::vector<int> expected(shuffle.size());
      // Inverts the shuffle. With {2, 0, 1} the smallest key stands at position 1, the next at 2
      // and the largest at 0, so the expected order is {1, 2, 0}.
      for (std::size_t r = 0; r < shuffle.size(); ++r) expected[static_cast<std::size_t>(shuffle[r])] = static_cast<int>(r);

      Records up(keys);
      up.SortAll(0, kind.key_size);
      EXPECT_EQ(up.Order(), expected) << kind.name;
      EXPECT_TRUE(up.Whole()) << kind.name;

      // Any value but zero means descending. The smallest int16_t has a low byte of zero, so
      // looking at one byte would miss it.
      for (int16_t descending : {int16_t{1}, int16_t{-1}, int16_t{5}, std::numeric_limits<int16_t>::min()}) {
        Records down(keys);
        down.SortAll(descending, kind.key_size);
        // The exact reverse holds because the keys are distinct; equal keys do not simply turn
        // round.
        EXPECT_EQ(down.Order(), Reversed(expected)) << kind.name << " descending " << descending;
        EXPECT_TRUE(down.Whole()) << kind.name;
      }
    }
  }
}

TEST(SortRecordsKinds, TextFoldsSmallLettersOntoCapitals) {
  struct Case {
    std::vector<std::string> keys;
    int16_t key_size;
    std::vector<int> expected;
  };
  // In the second row plain byte order would put 'Z' (0x5A) before 'a' (0x61); folding makes the
  // 'a' 0x41, so nothing moves.
  const std::vector<Case> cases = {
      {{"cat  ", "Bear ", "apple"}, 5, {2, 1, 0}},
      {{"apple", "Zed  "}, 5, {0, 1}},
      {{"zed  ", "Apple"}, 5, {1, 0}},
      // Equal when folded: two equal keys are always exchanged.
      {{"ABC", "abc"}, 3, {1, 0}},
      {{"Mixed", "mIXED"}, 5, {1, 0}},
      // Only KeySize bytes count: what lies behind the key is not compared.
      {{"abcX", "ABCA"}, 3, {1, 0}},
  };
  for (const Case& c : cases) {
    std::vector<Bytes> keys;
    for (const auto& k : c.keys) keys.push_back(Text(k));
    Records records(keys);
    records.SortAll(0, c.key_size);
    EXPECT_EQ(records.Order(), c.expected) << c.keys[0];
  }
}

TEST(SortRecordsKinds, TextComparesTheFullWidthWithoutTerminator) {
  // The explicit length of 4 carries the zero byte and what follows it into the key. The last byte
  // alone tells the three apart: y, x and zero.
  Records records({Text(std::string("ab\0y", 4)), Text(std::string("ab\0x", 4)), Text(std::string("ab\0\0", 4))});
  records.SortAll(0, 4);
  EXPECT_EQ(records.Order(), (std::vector<int>{2, 1, 0}));
}

// Equal keys: the split around the pivot fixes their order.
TEST(SortRecordsEqualKeys, OrderIsFixedForEveryKindAndDirection) {
  // Four equal keys, traced: the ends are exchanged, then the middle pair, giving 3 2 1 0. The
  // scans have now crossed, and each half of two is exchanged once more: 2 3 0 1.
  const std::vector<std::pair<std::size_t, std::vector<int>>> cases = {
      {2, {1, 0}}, {3, {2, 1, 0}}, {4, {2, 3, 0, 1}}, {5, {3, 4, 2, 0, 1}}};
  for (const KindCase& kind : KindCases()) {
    for (const auto& [n, expected] : cases) {
      for (int16_t descending : {int16_t{0}, int16_t{1}}) {
        Records records(std::vector<Bytes>(n, kind.ascending[1]));
        records.SortAll(descending, kind.key_size);
        EXPECT_EQ(records.Order(), expected) << kind.name << " n=" << n << " descending " << descending;
      }
    }
  }
}

TEST(SortRecordsKinds, TildeRanksBetweenLowerBytesAndHighBytes) {
  // The editor's own call: 96-byte records, the 24-byte verb first.
  std::vector<std::string> verbs = {"~tilde", "\xc4rgern", "zebra", "~", "\x7f", "}brace", "Abandon", "~a", "\x80x"};
  std::vector<Bytes> keys;
  for (auto v : verbs) {
    v.resize(24, ' ');
    keys.push_back(Text(v));
  }
  Bytes block;
  for (std::size_t r = 0; r < keys.size(); ++r) {
    // Fills the record with its own number, so the last byte still names it after the sort.
    Bytes rec(96, static_cast<uint8_t>(r));
    std::copy(keys[r].begin(), keys[r].end(), rec.begin());
    block.insert(block.end(), rec.begin(), rec.end());
  }
  support::SortRecords(block.data(), static_cast<int16_t>(keys.size()), 0, 96, 0, 24);
  std::vector<int> order;
  for (std::size_t r = 0; r < keys.size(); ++r) order.push_back(block[r * 96 + 95]);
  // The tilde is 0x7E: above "}" at 0x7D, below 0x7F and the bytes from 0x80 up. Among the three
  // tilde keys the padding decides, since a blank ranks below a letter: "~", "~a", "~tilde".
  const std::vector<int> expected = {6, 2, 5, 3, 7, 0, 4, 8, 1};
  EXPECT_EQ(order, expected);
}

// With every record on read-only pages, any store into the block faults.
void ExpectNoStore(const Records& records, int16_t count, int16_t descending, uint16_t record_size,
                   uint16_t key_offset, int16_t key_size) {
  const auto page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
  // Rounds up to whole pages, as mprotect needs, and is never zero: with 4096-byte pages 4095
  // bytes take one page and 4096 take two.
  const std::size_t length = (records.bytes().size() / page + 1) * page;
  void* map = ::mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  ASSERT_NE(map, MAP_FAILED);
  auto* block = static_cast<uint8_t*>(map);
  std::copy(records.bytes().begin(), records.bytes().end(), block);
  // Comes after the copy, which still has to write; from here on the pages can only be read.
  ASSERT_EQ(::mprotect(map, length, PROT_READ), 0);
  // The sort runs in a child process. A store would end the child with a signal, so exit code 0 is
  // reached only if the sort returns without having written.
  EXPECT_EXIT(
      {
        support::SortRecords(block, count, descending, record_size, key_offset, key_size);
        std::exit(0);
      },
      ::testing::ExitedWithCode(0), "")
      << "count " << count << " size " << record_size << " offset " << key_offset << " key " << key_size;
  EXPECT_TRUE(std::equal(records.bytes().begin(), records.bytes().end(), block));
  ::munmap(map, length);
}

TEST(SortRecordsNothingToDo, AscendingInputWithDistinctKeysIsNotTouched) {
  for (const KindCase& kind : KindCases()) {
    // Relies on distinct keys: equal ones are exchanged even when they are already in order, and
    // that would be a store.
    Records records(kind.ascending);
    ExpectNoStore(records, static_cast<int16_t>(kind.ascending.size()), 0, records.size(), Records::kKeyOffset,
                  kind.key_size);
  }
  // The editor's call over a sorted list larger than 64 KiB.
  std::vector<Bytes> verbs;
  // Counting from 1000 keeps the numbers four digits long, so their text order is the same as
  // their numeric order.
  for (int k = 0; k < 700; ++k) {
    std::string v = "verb" + std::to_string(1000 + k);
    v.resize(24, ' ');
    verbs.push_back(Text(v));
  }
  // 700 * 96 = 67200 bytes, more than 65536, so record positions do not fit in 16 bits.
  Records big(verbs, 96);
  ExpectNoStore(big, 700, 0, 96, Records::kKeyOffset, 24);
}

TEST(SortRecordsNothingToDo, SmallCountsAndInvalidShapesLeaveTheBlockAlone) {
  // Reverse order: any sorting at all would store.
  const Records records({LittleEndian<int64_t>(3), LittleEndian<int64_t>(2), LittleEndian<int64_t>(1)});
  // 14 bytes: an 8-byte number at offset 3 ends at 11 and fits, while at offset 7 it would end at
  // 15.
  const uint16_t size = records.size();  // 3 + 8 + 3
  struct Case {
    int16_t count;
    uint16_t record_size;
    uint16_t key_offset;
    int16_t key_size;
  };
  // The largest offset, 65535, plus a key of 1 would wrap to 0 in 16 bits and seem to fit, so the
  // bounds have to be compared in a wider type.
  const std::vector<Case> cases = {
      {1, size, 3, support::kKeyInt64},
      {0, size, 3, support::kKeyInt64},
      {-1, size, 3, support::kKeyInt64},
      {std::numeric_limits<int16_t>::min(), size, 3, support::kKeyInt64},
      {3, size, 3, 0},                                     // no key kind 0
      {3, size, 3, -6},                                    // nor below -5
      {3, size, 3, std::numeric_limits<int16_t>::min()},
      {3, 0, 0, 1},                                        // empty records
      {3, size, 4, 8},                                     // text key one byte past the record
      {3, size, 7, support::kKeyInt64},                    // number one byte past the record
      {3, size, std::numeric_limits<uint16_t>::max(), 1},  // offset beyond the record
      {3, 8, 3, support::kKeyInt64},                       // record shorter than its key
  };
  for (const Case& c : cases) ExpectNoStore(records, c.count, 0, c.record_size, c.key_offset, c.key_size);
}

TEST(SortRecordsNothingToDo, KeyEndingOnTheLastByteIsStillSorted) {
  // Records of 4 bytes with a 1-byte text key in the last byte, and of 8
  // bytes holding nothing but their 8-byte number.
  Bytes text = {1, 1, 1, 'b', 2, 2, 2, 'a'};
  // 3 + 1 equals the record size of 4: a key may end exactly where the record does. The number
  // below does the same with 0 + 8 = 8.
  support::SortRecords(text.data(), 2, 0, 4, 3, 1);
  EXPECT_EQ(text, (Bytes{2, 2, 2, 'a', 1, 1, 1, 'b'}));
  Bytes numbers = LittleEndian<int64_t>(5);
  const Bytes four = LittleEndian<int64_t>(4);
  numbers.insert(numbers.end(), four.begin(), four.end());
  support::SortRecords(numbers.data(), 2, 0, 8, 0, support::kKeyInt64);
  EXPECT_EQ(numbers[0], 4);
  EXPECT_EQ(numbers[8], 5);
}

TEST(SortRecordsRanges, CountOfTwoCoversTheFirstTwoRecordsOnly) {
  Records records({Text("b"), Text("a"), Text("z"), Text("y"), Text("x")});
  // A real copy, because bytes() returns a reference to the block that is about to be sorted.
  const Bytes before = records.bytes();
  records.Sort(2, 0, 1);
  EXPECT_EQ(records.Order(), (std::vector<int>{1, 0, 2, 3, 4}));
  // The records are 3 + 1 + 3 = 7 bytes, so everything from byte 14 on must be unchanged.
  const std::size_t tail = 2u * records.size();
  EXPECT_TRUE(std::equal(before.begin() + static_cast<std::ptrdiff_t>(tail), before.end(),
                         records.bytes().begin() + static_cast<std::ptrdiff_t>(tail)));
}

// The partitioning written out step by step, nesting in the plain order;
// a record is its key and its number.
struct ModelRecord {
  int key;
  int id;
};
// Both bounds are inclusive and lo must not exceed hi, so the caller needs at least one record.
void ModelSort(std::vector<ModelRecord>& a, int lo, int hi, bool descending) {
  if (lo == hi) return;
  const auto at = [&a](int k) -> ModelRecord& { return a[static_cast<std::size_t>(k)]; };
  int i = lo;
  int j = hi;
  // The pivot is held as a position, not as a copy of its key, so p has to follow when the pivot
  // record itself is exchanged.
  int p = (lo + hi) / 2;
  // Stops at equal keys as well as at those on the wrong side; this is why equal keys get
  // exchanged. It reads p by reference and so sees the pivot's new position.
  const auto up_stop = [&](int r) { return descending ? at(r).key <= at(p).key : at(r).key >= at(p).key; };
  const auto down_stop = [&](int r) { return descending ? at(r).key >= at(p).key : at(r).key <= at(p).key; };
  for (;;) {
    while (!up_stop(i) && i < hi) ++i;
    while (!down_stop(j) && j > lo) --j;
    if (i > j) break;
    if (i < j) {
      // With the keys 5 9 1 the pivot is the 9 at position 1. The scans stop at 1 and 2, the
      // exchange gives 5 1 9, and p moves to 2 along with the 9.
      if (i == p) {
        p = j;
      } else if (j == p) {
        p = i;
      }
      std::swap(at(i), at(j));
    }
    // Also done when i and j met on one record: that record stays put, and stepping past it ends
    // the loop.
    ++i;
    --j;
    if (i > j) break;
  }
  // When i ends two above j, the record between them is already in its final place and belongs to
  // neither part. Parts of a single record are not entered.
  if (lo < j) ModelSort(a, lo, j, descending);
  if (i < hi) ModelSort(a, i, hi, descending);
}

TEST(SortRecordsRanges, EqualKeysEndWhereThePlainPartitioningPutsThem) {
  std::mt19937 rng(777);
  // The groups ascend under the sort's rule, and both spellings in a group are equal once folded,
  // so picking either one does not change the expected order.
  const std::vector<std::string> spellings[] = {{"a", "A"}, {"b", "B"}, {"c", "C"}, {"~", "~"}};
  for (int trial = 0; trial < 300; ++trial) {
    const std::size_t n = 2 + rng() % 60;
    // One to four different keys among up to 61 records, so ties are frequent.
    const int distinct = 1 + static_cast<int>(rng() % 4);
    std::vector<ModelRecord> model;
    std::vector<Bytes> text_keys;
    std::vector<Bytes> int_keys;
    for (std::size_t r = 0; r < n; ++r) {
      const int key = static_cast<int>(rng() % static_cast<unsigned>(distinct));
      model.push_back({key, static_cast<int>(r)});
      text_keys.push_back(Text(spellings[key][rng() % 2]));
      // Gives -70000, -4464, 61072 and 126608 for the keys 0 to 3: still ascending, but across the
      // sign and with both 16-bit halves changing.
      int_keys.push_back(LittleEndian<int32_t>(key * 65536 - 70000));
    }
    for (int16_t descending : {int16_t{0}, int16_t{1}}) {
      // The model sorts in place, so each direction starts from a new copy.
      std::vector<ModelRecord> expected_model = model;
      ModelSort(expected_model, 0, static_cast<int>(n) - 1, descending != 0);
      std::vector<int> expected;
      for (const auto& m : expected_model) expected.push_back(m.id);

      Records text(text_keys);
      text.SortAll(descending, 1);
      EXPECT_EQ(text.Order(), expected) << "trial " << trial << " text";
      Records numbers(int_keys);
      numbers.SortAll(descending, support::kKeyInt32);
      EXPECT_EQ(numbers.Order(), expected) << "trial " << trial << " int32";
    }
  }
}

TEST(SortRecordsRanges, DescendingIsAscendingWithTheComparisonReversed) {
  std::mt19937 rng(99);
  std::vector<Bytes> keys;
  std::vector<Bytes> negated;
  // 2000 records share at most 201 values, so the comparison of the two orders covers many ties as
  // well.
  for (int r = 0; r < 2000; ++r) {
    const auto v = static_cast<int16_t>(static_cast<int>(rng() % 201) - 100);
    keys.push_back(LittleEndian<int16_t>(v));
    // Negating turns "at least the pivot" into "at most the pivot", so both sorts should make the
    // same exchanges. The values lie within -100 to 100, so the negation cannot overflow.
    negated.push_back(LittleEndian<int16_t>(static_cast<int16_t>(-v)));
  }
  Records down(keys);
  down.SortAll(1, support::kKeyInt16);
  Records up(negated);
  up.SortAll(0, support::kKeyInt16);
  EXPECT_EQ(down.Order(), up.Order());
}

// A strict comparison on unsigned bytes: 'a' is 97 and becomes 65, while bytes from 0x80 up stay
// above the letters.
bool FoldedLess(const Bytes& a, const Bytes& b) {
  const auto fold = [](uint8_t c) { return static_cast<uint8_t>(c >= 'a' && c <= 'z' ? c - 32 : c); };
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                      [&](uint8_t x, uint8_t y) { return fold(x) < fold(y); });
}

TEST(SortRecordsLarge, SevenHundredVerbRecordsBeyond64KiB) {
  std::mt19937 rng(4242);
  std::vector<Bytes> keys;
  for (int r = 0; r < 700; ++r) {
    std::string v;
    const std::size_t length = 1 + rng() % 12;
    for (std::size_t k = 0; k < length; ++k) v.push_back(static_cast<char>((rng() % 2 ? 'a' : 'A') + rng() % 26));
    v.resize(24, ' ');
    keys.push_back(Text(v));
  }
  Records records(keys, 96);
  ASSERT_GT(records.bytes().size(), 65536u);
  records.SortAll(0, 24);
  // Must hold before the loop below, which uses the record numbers as indexes into keys.
  ASSERT_TRUE(records.Whole());
  const std::vector<int> order = records.Order();
  for (std::size_t r = 1; r < order.size(); ++r) {
    // Asks that no record ranks below the one before it, which lets equal names stand in either
    // order.
    EXPECT_FALSE(FoldedLess(keys[static_cast<std::size_t>(order[r])], keys[static_cast<std::size_t>(order[r - 1])]))
        << "at " << r;
  }
}

// Runs `work` on a thread with a small stack: nesting that grows with the
// count would overflow it long before 32767 records are sorted.
void OnSmallStack(const std::function<void()>& work) {
  pthread_attr_t attr;
  ASSERT_EQ(::pthread_attr_init(&attr), 0);
  ASSERT_EQ(::pthread_attr_setstacksize(&attr, 256 * 1024), 0);
  pthread_t thread;
  // This copy outlives the thread, which is joined before the function returns, so the pointer
  // passed to it stays valid.
  std::function<void()> job = work;
  // The thread takes a plain function pointer, so the lambda captures nothing and gets the job
  // through its void* argument.
  ASSERT_EQ(::pthread_create(
                &thread, &attr,
                [](void* arg) -> void* {
                  (*static_cast<std::function<void()>*>(arg))();
                  return nullptr;
                },
                &job),
            0);
  ::pthread_join(thread, nullptr);
  ::pthread_attr_destroy(&attr);
}

// The largest value that the int16_t count can hold.
constexpr int kLargestCount = 32767;

struct Arrangement {
  const char* name;
  // Gives the key of record r. A plain function pointer, so the lambdas in the list below must not
  // capture anything.
  int32_t (*key)(int r);
};
// The test library looks this up by the argument's type when it prints a parameter; without it the
// raw bytes would be shown.
void PrintTo(const Arrangement& arrangement, std::ostream* out) { *out << arrangement.name; }

class SortRecordsStack : public ::testing::TestWithParam<Arrangement> {};

TEST_P(SortRecordsStack, LargestCountKeepsTheStackSmall) {
  std::vector<Bytes> keys;
  std::vector<int32_t> values;
  for (int r = 0; r < kLargestCount; ++r) {
    values.push_back(GetParam().key(r));
    keys.push_back(LittleEndian<int32_t>(values.back()));
  }
  Records records(keys);
  // Only the sort runs on the small stack; building the records and checking them stay on the
  // test's own.
  OnSmallStack([&records] { records.SortAll(0, support::kKeyInt32); });
  ASSERT_TRUE(records.Whole());
  const std::vector<int> order = records.Order();
  for (std::size_t r = 1; r < order.size(); ++r) {
    // An ASSERT, so a wrong order is reported once and not for thousands of neighbours.
    ASSERT_LE(values[static_cast<std::size_t>(order[r - 1])], values[static_cast<std::size_t>(order[r])]) << "at " << r;
  }
}

// The first arrangement has no equal keys: its rising half is even and its falling half odd. The
// last one divides by two, so neighbours share a key, and the same values come back in the falling
// half. The names become part of the test names, so they may hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Arrangements, SortRecordsStack,
    ::testing::Values(
        Arrangement{"RisingThenFalling",
                    [](int r) { return r < kLargestCount / 2 ? r * 2 : (kLargestCount - r) * 2 - 1; }},
        Arrangement{"AllEqual", [](int) { return 7; }},
        Arrangement{"Falling", [](int r) { return kLargestCount - r; }},
        Arrangement{"RisingThenFallingInPairs",
                    [](int r) { return (r < kLargestCount / 2 ? r : kLargestCount - r) / 2; }}),
    [](const ::testing::TestParamInfo<Arrangement>& param_info) { return std::string(param_info.param.name); });

}  // namespace
