/*
 * Converts an entry between its fields and the 96 bytes stored for it. Decode and Encode share one
 * set of offsets and move numbers byte by byte, so the host's byte order does not matter.
 */
#include "editor/verb_record.h"

namespace editor {
namespace {
uint16_t Get16(std::span<const uint8_t, VerbRecord::kSize> b, std::size_t at) {
  // Bytes 0x34, 0x12 give 0x1234.
  return static_cast<uint16_t>(b[at] | (b[at + 1] << 8));
}
uint32_t Get32(std::span<const uint8_t, VerbRecord::kSize> b, std::size_t at) {
  // The high half is widened before the shift, since as a promoted int a value from 0x8000 up
  // would run into the sign bit.
  return static_cast<uint32_t>(Get16(b, at)) | (static_cast<uint32_t>(Get16(b, at + 2)) << 16);
}
void Put16(std::array<uint8_t, VerbRecord::kSize>& b, std::size_t at, uint16_t v) {
  b[at] = static_cast<uint8_t>(v & 0xFF);
  b[at + 1] = static_cast<uint8_t>(v >> 8);
}
void Put32(std::array<uint8_t, VerbRecord::kSize>& b, std::size_t at, uint32_t v) {
  Put16(b, at, static_cast<uint16_t>(v & 0xFFFF));
  Put16(b, at + 2, static_cast<uint16_t>(v >> 16));
}
constexpr std::size_t kFlagsAt = 24, kNoteStartAt = 26, kNoteLengthAt = 30, kDefinitionAt = 32;
}  // namespace

// "gehen" at width 24 gains 19 blanks; longer text loses its tail without notice.
std::string VerbRecord::FitField(std::string_view text, std::size_t width) {
  std::string field(text.substr(0, width));
  field.resize(width, ' ');
  return field;
}

VerbRecord VerbRecord::Decode(std::span<const uint8_t, kSize> bytes) {
  VerbRecord r;
  r.Verb.assign(bytes.begin(), bytes.begin() + kVerbSize);
  r.Flags = static_cast<int16_t>(Get16(bytes, kFlagsAt));
  r.NoteStart = static_cast<int32_t>(Get32(bytes, kNoteStartAt));
  r.NoteLength = static_cast<int16_t>(Get16(bytes, kNoteLengthAt));
  r.Definition.assign(bytes.begin() + kDefinitionAt, bytes.end());
  return r;
}

std::array<uint8_t, VerbRecord::kSize> VerbRecord::Encode() const {
  std::array<uint8_t, kSize> b{};
  // The fields are public and may have been set to another length, so they are fitted again before
  // the loops below index every byte.
  const std::string verb = FitField(Verb, kVerbSize);
  const std::string definition = FitField(Definition, kDefinitionSize);
  for (std::size_t i = 0; i < kVerbSize; ++i) b[i] = static_cast<uint8_t>(verb[i]);
  Put16(b, kFlagsAt, static_cast<uint16_t>(Flags));
  Put32(b, kNoteStartAt, static_cast<uint32_t>(NoteStart));
  Put16(b, kNoteLengthAt, static_cast<uint16_t>(NoteLength));
  for (std::size_t i = 0; i < kDefinitionSize; ++i) b[kDefinitionAt + i] = static_cast<uint8_t>(definition[i]);
  return b;
}

}  // namespace editor
