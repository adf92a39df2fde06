#pragma once
// The 96-byte entry record of the verb list file, encoded and decoded
// explicitly (little-endian, two's complement).
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace editor {

struct VerbRecord {
  static constexpr std::size_t kSize = 96;
  static constexpr std::size_t kVerbSize = 24;
  static constexpr std::size_t kDefinitionSize = 64;
  static constexpr int16_t kNewEntryFlags = 4;  // only letter C
  static constexpr char kDeletedMark = '~';

  std::string Verb = std::string(kVerbSize, ' ');  // always kVerbSize bytes
  int16_t Flags = 0;                                // bit k: letter A+k
  int32_t NoteStart = 0;                            // 1-based; 0 = no note
  int16_t NoteLength = 0;
  std::string Definition = std::string(kDefinitionSize, ' ');  // always kDefinitionSize bytes

  static VerbRecord Decode(std::span<const uint8_t, kSize> bytes);
  std::array<uint8_t, kSize> Encode() const;

  // Fixed-width fields: cut at the width, padded with blanks.
  static std::string FitField(std::string_view text, std::size_t width);
  void SetVerb(std::string_view text) { Verb = FitField(text, kVerbSize); }
  void SetDefinition(std::string_view text) { Definition = FitField(text, kDefinitionSize); }

  bool IsDeleted() const { return !Verb.empty() && Verb[0] == kDeletedMark; }
  bool operator==(const VerbRecord&) const = default;
};

// File names, fixed.
inline constexpr const char* kVerbListFile = "verblist.vrb";
inline constexpr const char* kNotesFile = "Verbnote.vrb";

}  // namespace editor
