#pragma once
// Keyed entries as lines of text, for diff, merge and git: bytes as their
// code page 437 glyphs with the TSV escapes, so that every entry is one line.
#include <string>
#include <string_view>

#include "tools/model/cp437_codec.h"
#include "tools/model/keyed_entries.h"

namespace tools {

// The verb without its padding, and " #n" for the n-th entry of a verb.
std::string ShownKey(const EntryKey& key, const Cp437Codec& codec);
// A text field in double quotes; the padding of the definition dropped.
std::string QuotedField(std::string_view bytes, bool fixed_field, const Cp437Codec& codec);
// verb, flag letters, definition and note, tab-separated.
std::string EntryLine(const KeyedEntry& entry, const Cp437Codec& codec);

}  // namespace tools
