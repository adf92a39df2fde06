/*
 * Turns stored fields into text for readers and decides which entries they see. ReaderText does it
 * in one go; ReaderBytes with ReaderGlyphs splits the trimming from the conversion.
 */
#include "tools/model/reader_text.h"

#include "editor/verb_order.h"
#include "support/trim_blanks.h"
#include "tools/model/unpadded_field.h"

namespace tools {

std::string ReaderText(std::string_view bytes, const Cp437Codec& codec) {
  const std::string trimmed = support::TrimBlanks(bytes);
  std::string out;
  out.reserve(trimmed.size() + trimmed.size() / 2);
  for (const char c : trimmed) AppendUtf8(out, c == '\0' ? U' ' : codec.CodePoint(static_cast<uint8_t>(c)));
  return out;
}

bool IsReadersEntry(EntryView entry) { return !entry.IsDeleted() && !IsBlankField(entry.Verb()); }

bool IsBlankField(std::string_view field) { return ReaderBytes(field).empty(); }

// The result is a view into the caller's bytes, so it lasts only as long as they do.
std::string_view ReaderBytes(std::string_view bytes) {
  // The padding at the end, which most fields have, cut eight bytes a step.
  bytes = Unpadded(bytes);
  while (!bytes.empty() && (bytes.front() == ' ' || bytes.front() == '\0')) bytes.remove_prefix(1);
  return bytes;
}

GlyphTable ReaderGlyphs(const Cp437Codec& codec) {
  GlyphTable glyphs(codec);
  // Zero bytes inside the text survive the trimming, and ReaderText shows them as blanks too.
  glyphs.Replace(0, " ");
  return glyphs;
}

bool IsReadersEntry(const editor::VerbRecord& record) {
  return !record.IsDeleted() && !editor::IsBlankVerb(record.Verb);
}

}  // namespace tools
