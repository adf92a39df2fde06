#include "tools/model/reader_text.h"

#include "editor/verb_order.h"
#include "support/trim_blanks.h"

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

std::string_view ReaderBytes(std::string_view bytes) {
  auto blank = [](char c) { return c == ' ' || c == '\0'; };
  while (!bytes.empty() && blank(bytes.front())) bytes.remove_prefix(1);
  while (!bytes.empty() && blank(bytes.back())) bytes.remove_suffix(1);
  return bytes;
}

GlyphTable ReaderGlyphs(const Cp437Codec& codec) {
  GlyphTable glyphs(codec);
  glyphs.Replace(0, " ");
  return glyphs;
}

bool IsReadersEntry(const editor::VerbRecord& record) {
  return !record.IsDeleted() && !editor::IsBlankVerb(record.Verb);
}

}  // namespace tools
