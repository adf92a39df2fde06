#pragma once
// The figures `verbtool stats` gives about a dictionary.
#include <array>
#include <cstdint>
#include <iosfwd>
#include <string>

#include "editor/verb_flags.h"
#include "tools/model/cp437_codec.h"
#include "tools/model/export_source.h"

namespace tools {

struct Longest {
  std::size_t entry = 0;   // 1-based; 0 when no entry has any
  std::size_t length = 0;  // bytes (one glyph each)
  std::string text;        // the bytes
};

struct DictionaryStats {
  std::size_t entries = 0;
  std::size_t blank = 0;    // no verb at all
  std::size_t deleted = 0;  // marked deleted
  std::size_t tail_bytes = 0;
  std::array<std::size_t, editor::kFlagCount> flags{};  // entries with flag A+k set
  uint64_t notes_bytes = 0;
  uint64_t shown_bytes = 0;      // bytes that some entry's window shows
  std::size_t with_note = 0;     // entries that show a note
  std::size_t shared = 0;        // entries whose window is exactly another's
  std::size_t overlapping = 0;   // entries whose window overlaps another that is not the same
  Longest verb, definition, note;
};

DictionaryStats ComputeStats(const ExportSource& source);
void WriteStatsText(const DictionaryStats& stats, const Cp437Codec& codec, std::ostream& out);
void WriteStatsJson(const DictionaryStats& stats, const Cp437Codec& codec, std::ostream& out);

}  // namespace tools
