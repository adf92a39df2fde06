/*
 * Splits verb list bytes into whole records and a tail, joins them again, and cuts one entry's
 * note out of the notes bytes. Note positions count from 1, so a start of 0 or less loads nothing.
 */
#include "tools/model/data_image.h"

#include <algorithm>
#include <array>

namespace tools {

DataImage DataImage::FromFiles(std::string_view verb_list, std::string notes) {
  DataImage image;
  constexpr std::size_t kSize = editor::VerbRecord::kSize;
  const std::size_t whole = verb_list.size() / kSize;
  image.entries.reserve(whole);
  std::array<uint8_t, kSize> bytes{};
  for (std::size_t n = 0; n < whole; ++n) {
    const std::string_view record = verb_list.substr(n * kSize, kSize);
    std::transform(record.begin(), record.end(), bytes.begin(), [](char c) { return static_cast<uint8_t>(c); });
    image.entries.push_back(editor::VerbRecord::Decode(bytes));
  }
  image.tail = std::string(verb_list.substr(whole * kSize));
  image.notes = std::move(notes);
  return image;
}

std::string DataImage::VerbListBytes() const {
  std::string out;
  out.reserve(entries.size() * editor::VerbRecord::kSize + tail.size());
  for (const auto& record : entries) {
    const auto bytes = record.Encode();
    out.append(bytes.begin(), bytes.end());
  }
  out += tail;
  return out;
}

// The sign is tested before the cast, which would turn a negative start into a huge one. With 10
// bytes of notes, starts 1 to 9 load and 10 does not.
bool DataImage::WindowLoads(int32_t note_start, std::size_t notes_length) {
  return note_start > 0 && static_cast<std::size_t>(note_start) < notes_length;
}

std::string DataImage::LoadNoteWindow(std::string_view notes, const editor::VerbRecord& record) {
  if (!WindowLoads(record.NoteStart, notes.size()) || record.NoteLength <= 0) return {};
  const auto length = static_cast<std::size_t>(record.NoteLength);
  // substr clips at the end of the notes and resize fills up with zeros: start 8 and length 5 in
  // 10 bytes give three bytes and two zeros.
  std::string note(notes.substr(static_cast<std::size_t>(record.NoteStart) - 1, length));
  note.resize(length, '\0');
  return note;
}

}  // namespace tools
