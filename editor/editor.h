#pragma once
// The dictionary editor: opens the data files, shows one entry at a time,
// runs the entry's commands and, on the way out, the exit pass.
#include <cstdint>

#include "console/error_stop.h"
#include "editor/data_files.h"
#include "editor/entry_commands.h"
#include "editor/exit_pass.h"
#include "editor/text_commands.h"
#include "editor/verb_lookup.h"
#include "support/field_editor.h"
#include "support/screen_access.h"

namespace console {
class Pc;
}

namespace editor {

// Key codes: character code + 256 * second character (scan code).
namespace keys {
inline constexpr int16_t kEnter = 13;
inline constexpr int16_t kBackspace = 8;
inline constexpr int16_t kEsc = 27;
inline constexpr int16_t kF1 = 59 * 256;
inline constexpr int16_t kF2 = 60 * 256;
inline constexpr int16_t kF3 = 61 * 256;
inline constexpr int16_t kF4 = 62 * 256;
inline constexpr int16_t kUp = 72 * 256;
inline constexpr int16_t kLeft = 75 * 256;
inline constexpr int16_t kRight = 77 * 256;
inline constexpr int16_t kDown = 80 * 256;
}  // namespace keys

class Editor {
 public:
  // Location code of the error stop "Out of memory" outside the exit pass.
  static constexpr console::Location kOutOfMemoryStop{0x1000, 0x0001};

  explicit Editor(console::Pc& pc);

  // A memory failure during the run throws the error stop "Out of memory".
  void RunEditor();
  // Handles keys for the entry on the screen until one leaves it.
  // action: 1 next, 2 previous, 0 quit, -n go to entry n.
  void EditEntry(int16_t& entry_number, int16_t& action, int16_t& run_modified);
  int16_t ReadKey();

  const CurrentEntry& current() const { return current_; }
  int16_t entry_number() const { return entry_number_; }
  int16_t record_count() const { return files_.record_count(); }
  // What the exit pass did on the way out (not done when nothing was saved).
  const ExitPass::Summary& exit_summary() const { return exit_pass_.summary(); }
  // The data file the start found missing (the run then ended at once), or
  // null.
  const char* missing_file() const { return missing_file_; }

 private:
  void Repaint(int16_t& entry_changed);
  void SavePrompt(int16_t entry_number, int16_t& run_modified);

  console::Pc& pc_;
  DataFiles files_;
  support::ScreenAccess screen_access_;
  support::FieldEditor field_editor_;
  VerbLookup lookup_;
  TextCommands text_commands_;
  ExitPass exit_pass_;
  CurrentEntry current_;
  int16_t entry_number_ = 1;
  const char* missing_file_ = nullptr;
};

}  // namespace editor
