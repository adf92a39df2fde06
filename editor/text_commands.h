#pragma once
// The commands that type text with the field editor: F1 edits the
// definition, F2 the note, F3 asks for a verb to jump to.
#include <cstdint>
#include <string>

namespace console {
class Keyboard;
class TextConsole;
}
namespace support {
class FieldEditor;
}

namespace editor {

class DataFiles;
class VerbLookup;
struct CurrentEntry;

class TextCommands {
 public:
  // The widest note field that fits from row 13, column 1.
  static constexpr std::size_t kMaxNoteField = 255;
  static constexpr std::size_t kNewNoteWidth = 160;

  TextCommands(console::TextConsole& screen, console::Keyboard& keyboard, support::FieldEditor& fields,
               DataFiles& files, VerbLookup& lookup)
      : screen_(screen), keyboard_(keyboard), fields_(fields), files_(files), lookup_(lookup) {}

  void EditDefinition(CurrentEntry& entry);
  // False, with the bell, when a new note would not fit in the notes file's
  // 32-bit positions: the entry is then left as it was, and the keys typed
  // ahead for the note are dropped.
  bool EditNote(CurrentEntry& entry);
  // Asks for a verb; false when the answer was blank or the verb is missing
  // from a full list (with a bell).  Otherwise `entry` is the number of its
  // entry, found or newly appended.
  bool LookUpVerb(int16_t& entry);

 private:
  void Edit(std::string& text, int16_t row, int16_t column);
  void RefuseNote();

  console::TextConsole& screen_;
  console::Keyboard& keyboard_;
  support::FieldEditor& fields_;
  DataFiles& files_;
  VerbLookup& lookup_;
};

}  // namespace editor
