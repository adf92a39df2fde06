#pragma once
// Text for the formats that people read (LIFT, HTML): each byte as the glyph
// the entry screen shows for it, byte 0 as the blank the screen shows, and
// the blanks around the text left out.  Every character of the result is
// one that XML and HTML allow.
#include <string>
#include <string_view>

#include "editor/verb_record.h"
#include "tools/model/cp437_codec.h"

namespace tools {

std::string ReaderText(std::string_view bytes, const Cp437Codec& codec);

// Entries that a reader's format leaves out: deleted ones, and those whose
// verb is blank.
bool IsReadersEntry(const editor::VerbRecord& record);

}  // namespace tools
