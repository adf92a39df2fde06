#pragma once
// Keyed entries as lines of text, for diff, merge and git: bytes as their
// code page 437 glyphs with the TSV escapes, so that every entry is one line.
#include <cstdint>
#include <string>
#include <string_view>

#include "tools/model/cp437_codec.h"
#include "tools/model/keyed_entries.h"

namespace tools {

// The verb without its padding, and " #n" for the n-th entry of a verb.
std::string ShownKey(const EntryKey& key, const Cp437Codec& codec);
// A text field in double quotes; the padding of the definition dropped.
std::string QuotedField(std::string_view bytes, bool fixed_field, const Cp437Codec& codec);
// The letters of the flags set, bits 14 and 15 as "+14" and "+15" (they
// name no flag but are kept, so a change shows); "-" for none.
std::string ShownLetters(int16_t flags);

}  // namespace tools
