#pragma once
// Text for the formats that people read (LIFT, HTML): each byte as the glyph
// the entry screen shows for it, byte 0 as the blank the screen shows, and
// the blanks around the text left out.  Every character of the result is
// one that XML and HTML allow.
#include <string>
#include <string_view>

#include "editor/verb_record.h"
#include "tools/model/cp437_codec.h"
#include "tools/model/entry_list.h"
#include "tools/model/glyph_table.h"

namespace tools {

std::string ReaderText(std::string_view bytes, const Cp437Codec& codec);
// The same in two steps, for writers that escape as they go: the bytes
// shown, without the blanks around them (support::TrimBlanks), and the
// glyphs they are shown with.
std::string_view ReaderBytes(std::string_view bytes);
GlyphTable ReaderGlyphs(const Cp437Codec& codec);

// Entries that a reader's format leaves out: deleted ones, and those whose
// verb is blank.
bool IsReadersEntry(const editor::VerbRecord& record);
bool IsReadersEntry(EntryView entry);
// editor::IsBlankVerb, without the copy it makes: for a loop over every entry.
bool IsBlankField(std::string_view field);

}  // namespace tools
