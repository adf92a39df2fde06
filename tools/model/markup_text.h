#pragma once
// Text in the markup of the LIFT and HTML exports: the few characters that
// markup gives a meaning escaped as entities, the way libxml2 writes them.
#include <string>
#include <string_view>

#include "tools/model/cp437_codec.h"
#include "tools/model/glyph_table.h"

namespace tools {

enum class MarkupQuotes {
  kKeep,    // HTML text, as libxml2's HTML serializer leaves a quote
  kEscape,  // XML text and attributes: a quote as &quot;
};

// The glyphs of text for readers (ReaderGlyphs) with &, < and > as
// entities, and a quote as `quotes` says.
GlyphTable MarkupGlyphs(const Cp437Codec& codec, MarkupQuotes quotes);
// Text of the program's own (a title, a language tag, a flag's name), for
// text and attribute values alike: &, <, > and " as entities.
std::string EscapeMarkup(std::string_view text);

}  // namespace tools
