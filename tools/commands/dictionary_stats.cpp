/*
 * Gathers the figures about a dictionary in one pass over its entries, and prints them as text or
 * JSON. The pass counts and also collects the note windows; sharing, overlap and shown bytes can
 * only be worked out afterwards, once the windows are all there and sorted. The writers read
 * nothing but the finished DictionaryStats.
 */
#include "tools/commands/dictionary_stats.h"

#include <algorithm>
#include <nlohmann/json.hpp>
#include <ostream>
#include <utility>
#include <vector>

#include "editor/verb_flags.h"
#include "tools/model/escaped_text.h"
#include "tools/model/note_windows.h"
#include "tools/model/reader_text.h"
#include "tools/model/unpadded_field.h"

namespace tools {
namespace {

// Only a strictly longer text replaces the record, so the first of several equally long ones
// stays. An empty text never gets in, which leaves entry at 0 when there is nothing to show.
void Consider(Longest& longest, std::size_t entry, std::string_view text) {
  if (text.size() > longest.length) longest = {entry, text.size(), std::string(text)};
}

}  // namespace

DictionaryStats ComputeStats(const ExportSource& source) {
  DictionaryStats stats;
  const uint64_t notes_size = source.notes_size();
  stats.notes_bytes = notes_size;
  // Each window that shows a note, as (begin, begin + length): two that
  // differ only past the end of the file are not the same window.
  std::vector<std::pair<uint64_t, uint64_t>> windows;
  std::string scratch;
  const std::string tail = source.ReadEntries([&](std::size_t first, EntrySpan block) {
    for (std::size_t k = 0; k < block.size(); ++k) {
      const EntryView r = block[k];
      // The block's offset plus the place in it, counted from 1: k = 2 in a block that starts at
      // 100 is entry 103.
      const std::size_t number = first + k + 1;
      if (IsBlankField(r.Verb())) ++stats.blank;
      if (r.IsDeleted()) ++stats.deleted;
      const auto flags = static_cast<uint16_t>(r.Flags());
      // Adds bit f of the flags, 0 or 1, to its own counter: a value of 5 raises flags[0] and
      // flags[2].
      for (std::size_t f = 0; f < stats.flags.size(); ++f) stats.flags[f] += (flags >> f) & 1u;
      Consider(stats.verb, number, Unpadded(r.Verb()));
      Consider(stats.definition, number, Unpadded(r.Definition()));
      if (ShowsNote(r, notes_size)) {
        ++stats.with_note;
        // Consider copies the text it keeps, so the next entry may use scratch again.
        Consider(stats.note, number, source.NoteOf(r, scratch));
        const ByteRange range = ShownRange(r, notes_size);
        windows.emplace_back(range.begin, range.begin + static_cast<uint64_t>(r.NoteLength()));
      }
    }
    // Overwritten by each block, so the last one leaves the total; a list without entries leaves
    // 0.
    stats.entries = first + block.size();
  });
  stats.tail_bytes = tail.size();
  // In file order, the same windows side by side: every byte some entry
  // shows, and who shares or overlaps.
  std::sort(windows.begin(), windows.end());
  ByteRange run;
  bool any = false;
  for (const auto& [begin, end] : windows) {
    const uint64_t shown_end = std::min(notes_size, end);
    // Windows that overlap or touch grow one run, so a byte shown twice counts once. With (0, 10),
    // (5, 20) and (30, 40) in a file of 50 bytes the runs are 0 to 20 and 30 to 40, which makes 30
    // shown bytes.
    if (any && begin <= run.end) {
      run.end = std::max(run.end, shown_end);
      continue;
    }
    if (any) stats.shown_bytes += run.end - run.begin;
    run = {begin, shown_end};
    any = true;
  }
  // The loop adds a run only when a gap follows it, so the last one is still owed.
  if (any) stats.shown_bytes += run.end - run.begin;

  // One overlaps a different one when an earlier one reaches past its
  // start or the next one starts before its end.
  uint64_t reach = 0;  // the furthest end of the windows before
  for (std::size_t i = 0; i < windows.size();) {
    const auto [begin, end] = windows[i];
    // Takes a whole group of equal windows at a time; sorting has put them next to each other.
    std::size_t same = i + 1;
    while (same < windows.size() && windows[same] == windows[i]) ++same;
    const std::size_t count = same - i;
    if (count > 1) stats.shared += count;
    // The furthest end so far is needed, not just the end of the window before: after (0, 100) and
    // (10, 20), the window (30, 40) lies clear of the second but inside the first.
    const bool before = i > 0 && reach > begin;
    // Looking at the next group is enough, because no later window begins before it does.
    const bool after = same < windows.size() && windows[same].first < end;
    // The whole group counts, and may count as shared too: (0, 10) twice and (5, 15) once give 2
    // shared and 3 overlapping.
    if (before || after) stats.overlapping += count;
    reach = std::max(reach, end);
    i = same;
  }
  return stats;
}

namespace {
std::string Quoted(const Longest& longest, const Cp437Codec& codec) {
  // Appended, not added up: GCC 12 at -O3 warns falsely on "\"" + text.
  std::string quoted = "\"";
  quoted += EncodeTsvText(longest.text, codec, TrailingBlanks::kEscape);
  quoted += '"';
  return quoted;
}
}  // namespace

void WriteStatsText(const DictionaryStats& s, const Cp437Codec& codec, std::ostream& out) {
  out << "entries: " << s.entries << " (" << s.blank << " blank, " << s.deleted << " marked deleted)\n";
  if (s.tail_bytes > 0) out << "partial record after the last entry: " << s.tail_bytes << " bytes\n";
  out << "flags:\n";
  for (std::size_t k = 0; k < s.flags.size(); ++k) {
    std::string name = editor::FlagName(static_cast<int>(k));
    // Pads short names so that the counts line up; the max keeps a longer name from being cut.
    name.resize(std::max<std::size_t>(name.size(), 22), ' ');
    out << "  " << editor::FlagLetter(static_cast<int>(k)) << "  " << name << s.flags[k] << "\n";
  }
  // The difference cannot wrap below zero, since run ends are clipped to the file's size and no
  // byte is counted twice.
  out << "notes file: " << s.notes_bytes << " bytes, " << s.shown_bytes << " shown by some entry, "
      << s.notes_bytes - s.shown_bytes << " by none\n";
  out << "note windows: " << s.with_note << " entries show a note; " << s.shared << " share their window with another, "
      << s.overlapping << " overlap another\n";
  const std::pair<const char*, const Longest*> longest[] = {
      {"verb", &s.verb}, {"definition", &s.definition}, {"note", &s.note}};
  for (const auto& [what, l] : longest) {
    out << "longest " << what << ": ";
    if (l->entry == 0) out << "none\n";
    else out << l->length << " characters, entry " << l->entry << " " << Quoted(*l, codec) << "\n";
  }
}

void WriteStatsJson(const DictionaryStats& s, const Cp437Codec& codec, std::ostream& out) {
  nlohmann::ordered_json json;
  json["entries"] = s.entries;
  json["blank"] = s.blank;
  json["deleted"] = s.deleted;
  json["tail_bytes"] = s.tail_bytes;
  nlohmann::ordered_json flags = nlohmann::ordered_json::object();
  for (std::size_t k = 0; k < s.flags.size(); ++k)
    flags[std::string(1, editor::FlagLetter(static_cast<int>(k)))] = {{"name", editor::FlagName(static_cast<int>(k))}, {"entries", s.flags[k]}};
  json["flags"] = flags;
  json["notes"] = {{"bytes", s.notes_bytes}, {"shown", s.shown_bytes}, {"unshown", s.notes_bytes - s.shown_bytes}};
  json["windows"] = {{"with_note", s.with_note}, {"shared", s.shared}, {"overlapping", s.overlapping}};
  auto longest = [&codec](const Longest& l) {
    // A default-made value is JSON null, so the key is present even when no entry has such a text.
    if (l.entry == 0) return nlohmann::ordered_json();
    nlohmann::ordered_json j;
    j["entry"] = l.entry;
    j["length"] = l.length;
    // No TSV escapes here, unlike the text output: dump does the escaping JSON needs.
    j["text"] = codec.ToUtf8(l.text);
    return j;
  };
  json["longest"] = {{"verb", longest(s.verb)}, {"definition", longest(s.definition)}, {"note", longest(s.note)}};
  out << json.dump(2) << "\n";
}

}  // namespace tools
