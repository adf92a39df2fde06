#include "tools/model/pair_layout.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <map>

#include "tools/model/keyed_entries.h"
#include "tools/model/tool_error.h"

namespace tools {
namespace {

// The last position a window can start at.
constexpr uint64_t kLastStart = static_cast<uint64_t>(std::numeric_limits<int32_t>::max());

editor::VerbRecord RecordOf(const MergedEntry& entry) {
  editor::VerbRecord record;
  record.Verb = entry.key.verb;
  record.Flags = entry.flags;
  record.Definition = entry.definition;
  return record;
}

// Whether `window` lies wholly inside `notes` and shows `text` there: such a
// window shows the same whatever is added behind it.
bool ShowsInside(const editor::VerbRecord& window, const std::string& notes, const std::string& text) {
  if (window.NoteStart <= 0 || window.NoteLength <= 0) return false;
  const auto begin = static_cast<uint64_t>(window.NoteStart) - 1;
  const auto length = static_cast<uint64_t>(window.NoteLength);
  if (begin + length > notes.size() || !DataImage::WindowLoads(window.NoteStart, notes.size())) return false;
  return notes.compare(begin, length, text) == 0;
}

void SetWindow(editor::VerbRecord& record, const editor::VerbRecord& from) {
  record.NoteStart = from.NoteStart;
  record.NoteLength = from.NoteLength;
}

// An empty note: the side's window when it shows nothing, else none.
void EmptyWindow(editor::VerbRecord& record, const MergedEntry& entry, const std::string& notes) {
  for (const auto* side : {&entry.ours, &entry.theirs})
    if (*side && DataImage::LoadNoteWindow(notes, **side).empty()) {
      SetWindow(record, **side);
      return;
    }
}

}  // namespace

PairLayout LayOutPair(const std::vector<MergedEntry>& entries, const std::string& ours_notes) {
  PairLayout layout;
  std::string& notes = layout.image.notes;
  notes = ours_notes;
  std::map<std::string, int32_t> added;  // text added here, by its start
  for (const auto& entry : entries) {
    editor::VerbRecord record = RecordOf(entry);
    if (entry.note.empty()) {
      // Decided at the end, when the notes file has its length.
    } else if (entry.ours && ShowsInside(*entry.ours, ours_notes, entry.note)) {
      SetWindow(record, *entry.ours);
    } else if (const auto found = added.find(entry.note); found != added.end()) {
      record.NoteStart = found->second;
      record.NoteLength = static_cast<int16_t>(entry.note.size());
    } else {
      if (notes.size() + 1 > kLastStart || entry.note.size() > kLastStart - notes.size() - 1)
        throw ToolError("the merged notes would pass byte " + std::to_string(kLastStart) +
                        ", the last a note can start at; nothing written");
      record.NoteStart = static_cast<int32_t>(notes.size() + 1);
      record.NoteLength = static_cast<int16_t>(entry.note.size());
      added.emplace(entry.note, record.NoteStart);
      notes += entry.note;
    }
    layout.image.entries.push_back(record);
  }
  // A window loads only when it starts before the last byte: a one-byte
  // note at the very end needs a byte behind it.
  if (!added.empty() && !layout.image.entries.empty()) {
    for (const auto& record : layout.image.entries)
      if (record.NoteLength > 0 && static_cast<uint64_t>(record.NoteStart) == notes.size()) {
        notes += ' ';
        break;
      }
  }
  for (std::size_t i = 0; i < entries.size(); ++i)
    if (entries[i].note.empty()) EmptyWindow(layout.image.entries[i], entries[i], notes);
  return layout;
}

PairLayout LayOutIntoNotes(const std::vector<MergedEntry>& entries, const std::string& notes) {
  PairLayout layout;
  layout.image.notes = notes;
  for (const auto& entry : entries) {
    editor::VerbRecord record = RecordOf(entry);
    bool placed = entry.note.empty();
    if (placed) EmptyWindow(record, entry, notes);
    for (const auto* side : {&entry.ours, &entry.theirs})
      if (!placed && *side && DataImage::LoadNoteWindow(notes, **side) == entry.note) {
        SetWindow(record, **side);
        placed = true;
      }
    if (!placed) {
      const std::size_t at = notes.find(entry.note);
      if (at != std::string::npos && at + 1 < notes.size() && at + 1 <= kLastStart) {
        record.NoteStart = static_cast<int32_t>(at + 1);
        record.NoteLength = static_cast<int16_t>(entry.note.size());
        placed = true;
      }
    }
    if (!placed) layout.misfits.push_back(entry.key);
    layout.image.entries.push_back(record);
  }
  return layout;
}

PairLayout LayOutOverList(const std::vector<MergedEntry>& entries, const DataImage& list, const std::string& notes) {
  PairLayout layout;
  layout.image.entries = list.entries;
  layout.image.tail = list.tail;
  std::string& out = layout.image.notes;
  out = notes;
  std::map<EntryKey, const MergedEntry*> wanted;
  for (const auto& entry : entries) wanted[entry.key] = &entry;

  const std::vector<KeyedEntry> given = KeyEntries(list);
  // The bytes each window must hold; two windows over one byte must agree.
  std::map<uint64_t, char> bytes;
  for (const auto& entry : given) {
    const auto found = wanted.find(entry.key);
    if (found == wanted.end() || found->second->flags != entry.flags() ||
        found->second->definition != entry.definition()) {
      layout.misfits.push_back(entry.key);
      continue;
    }
    const std::string& text = found->second->note;
    wanted.erase(found);
    const editor::VerbRecord& record = entry.record;
    if (DataImage::LoadNoteWindow(notes, record) == text) continue;
    if (record.NoteStart <= 0 || record.NoteLength <= 0 || text.size() != static_cast<std::size_t>(record.NoteLength)) {
      layout.misfits.push_back(entry.key);
      continue;
    }
    const auto begin = static_cast<uint64_t>(record.NoteStart) - 1;
    // A window may run past the end of the file, not start beyond it: the
    // gap would have to be made up.
    if (begin >= notes.size()) {
      layout.misfits.push_back(entry.key);
      continue;
    }
    for (std::size_t i = 0; i < text.size(); ++i) {
      const auto [at, fresh] = bytes.emplace(begin + i, text[i]);
      if (!fresh && at->second != text[i]) {
        layout.misfits.push_back(entry.key);
        break;
      }
    }
  }
  for (const auto& [key, entry] : wanted) layout.misfits.push_back(key);
  for (const auto& [at, byte] : bytes) {
    if (at >= out.size()) out.resize(at + 1, ' ');
    out[at] = byte;
  }
  // Every entry must now show its text: a write may reach a shared window.
  std::map<EntryKey, const std::string*> notes_wanted;
  for (const auto& entry : entries) notes_wanted[entry.key] = &entry.note;
  for (const auto& entry : KeyEntries(layout.image)) {
    const auto found = notes_wanted.find(entry.key);
    if (found != notes_wanted.end() && *found->second != entry.note &&
        std::find(layout.misfits.begin(), layout.misfits.end(), entry.key) == layout.misfits.end())
      layout.misfits.push_back(entry.key);
  }
  return layout;
}

}  // namespace tools
