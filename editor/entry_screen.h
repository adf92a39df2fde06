#pragma once
// The entry screen: verb and numbers on row 2, the flag grid on rows 4 to 8,
// the note from row 10, the definition on row 21, the note-window keys on
// row 23 and the key help on row 24.
#include <cstdint>
#include <string_view>

#include "editor/verb_record.h"

namespace console {
class TextConsole;
}

namespace editor {

void ClearRows(console::TextConsole& screen, int16_t first, int16_t last);
void ShowEntry(console::TextConsole& screen, const VerbRecord& entry, std::string_view note);

}  // namespace editor
