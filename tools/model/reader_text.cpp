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

bool IsReadersEntry(const editor::VerbRecord& record) {
  return !record.IsDeleted() && !editor::IsBlankVerb(record.Verb);
}

}  // namespace tools
