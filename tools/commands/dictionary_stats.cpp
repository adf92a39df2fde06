#include "tools/commands/dictionary_stats.h"

#include <algorithm>
#include <map>
#include <nlohmann/json.hpp>
#include <ostream>
#include <utility>
#include <vector>

#include "editor/verb_flags.h"
#include "editor/verb_order.h"
#include "tools/model/escaped_text.h"
#include "tools/model/note_windows.h"
#include "tools/model/unpadded_field.h"

namespace tools {
namespace {

void Consider(Longest& longest, std::size_t entry, std::string_view text) {
  if (text.size() > longest.length) longest = {entry, text.size(), std::string(text)};
}

}  // namespace

DictionaryStats ComputeStats(const DataImage& image) {
  DictionaryStats stats;
  stats.entries = image.entries.size();
  stats.tail_bytes = image.tail.size();
  stats.notes_bytes = image.notes.size();
  std::map<std::pair<uint64_t, uint64_t>, std::size_t> windows;  // shown range -> entries
  for (std::size_t i = 0; i < image.entries.size(); ++i) {
    const auto& r = image.entries[i];
    if (editor::IsBlankVerb(r.Verb)) ++stats.blank;
    if (r.IsDeleted()) ++stats.deleted;
    for (std::size_t k = 0; k < stats.flags.size(); ++k)
      if ((static_cast<uint16_t>(r.Flags) >> k) & 1u) ++stats.flags[k];
    Consider(stats.verb, i + 1, Unpadded(r.Verb));
    Consider(stats.definition, i + 1, Unpadded(r.Definition));
    if (ShowsNote(r, image.notes.size())) {
      ++stats.with_note;
      Consider(stats.note, i + 1, image.NoteOf(r));
      // Keyed by the window itself: two that differ only past the end of
      // the file are not the same window.
      const ByteRange range = ShownRange(r, image.notes.size());
      ++windows[{range.begin, range.begin + static_cast<uint64_t>(r.NoteLength)}];
    }
  }
  for (const auto& range : ShownBytes(image.entries, image.notes.size())) stats.shown_bytes += range.end - range.begin;

  // Windows in file order: one overlaps a different one when an earlier one
  // reaches past its start or the next one starts before its end.
  const std::vector<std::pair<std::pair<uint64_t, uint64_t>, std::size_t>> ordered(windows.begin(), windows.end());
  uint64_t reach = 0;  // the furthest end of the windows before
  for (std::size_t i = 0; i < ordered.size(); ++i) {
    const auto [begin, end] = ordered[i].first;
    const std::size_t count = ordered[i].second;
    if (count > 1) stats.shared += count;
    const bool before = i > 0 && reach > begin;
    const bool after = i + 1 < ordered.size() && ordered[i + 1].first.first < end;
    if (before || after) stats.overlapping += count;
    reach = std::max(reach, end);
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
    name.resize(std::max<std::size_t>(name.size(), 22), ' ');
    out << "  " << editor::FlagLetter(static_cast<int>(k)) << "  " << name << s.flags[k] << "\n";
  }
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
    if (l.entry == 0) return nlohmann::ordered_json();
    nlohmann::ordered_json j;
    j["entry"] = l.entry;
    j["length"] = l.length;
    j["text"] = codec.ToUtf8(l.text);
    return j;
  };
  json["longest"] = {{"verb", longest(s.verb)}, {"definition", longest(s.definition)}, {"note", longest(s.note)}};
  out << json.dump(2) << "\n";
}

}  // namespace tools
