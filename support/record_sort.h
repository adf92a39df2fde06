#pragma once
// In-place quicksort of an array of fixed-size records by one member, the key.
#include <cstddef>
#include <cstdint>

namespace support {

// Key kinds given through KeySize: 1 to 32767 is a text of that many bytes
// (a to z taken as capitals); the negative values name little-endian numbers.
inline constexpr int16_t kKeyInt16 = -1;
inline constexpr int16_t kKeyInt32 = -2;
inline constexpr int16_t kKeySingle = -3;
inline constexpr int16_t kKeyDouble = -4;
inline constexpr int16_t kKeyInt64 = -5;

// Sorts RecordCount records of RecordSize bytes, stored back to back from
// FirstRecord, by the key KeyOffset bytes into each record; Descending = 0
// for ascending order, any other value for descending.  Not stable: equal
// keys come out in the order the partitioning leaves them.  Nothing is done
// for a count of 1 or less, a record size of 0, an unknown key kind, or a key
// that does not lie wholly inside the record.
void SortRecords(uint8_t* FirstRecord, int16_t RecordCount, int16_t Descending, uint16_t RecordSize,
                 uint16_t KeyOffset, int16_t KeySize);

// The order of two text keys of `width` bytes as the sort sees it (a to z
// taken as capitals): negative, zero or positive.
int CompareTextKeys(const uint8_t* a, const uint8_t* b, std::size_t width);

}  // namespace support
