#pragma once
// The bytes of a verb list file, written out for a test: 96-byte records of
// code page 437 text and little-endian numbers.
#include <cstdint>
#include <string>
#include <vector>

namespace host {

struct DictionaryEntry {
  std::string verb;        // code page 437 bytes, up to 24
  int16_t flags = 0;
  int32_t note_start = 0;  // 1-based, 0: no note
  int16_t note_length = 0;
  std::string definition;  // code page 437 bytes, up to 64
};

std::string VerbListBytes(const std::vector<DictionaryEntry>& entries);

}  // namespace host
