#pragma once
// Notes changed outside the editor, put into the notes file as the editor
// puts an edited note: over the entry's own window when the new text fits
// there, and otherwise behind the end of the file, as a new note is.  Unlike
// the editor, a window is never written over where another entry shows any
// of its bytes: that entry keeps its text, so the edited one moves to the
// end.  Entries with the same window and the same new text change together.
#include <cstddef>
#include <string>
#include <vector>

#include "tools/model/data_image.h"

namespace tools {

struct NoteEdit {
  std::size_t entry = 0;  // index into the image's entries
  std::string text;       // the note it is to show, as bytes; empty: none
};

struct NoteEditResult {
  std::size_t in_place = 0;  // entries whose window now shows the text where it was
  std::size_t appended = 0;  // entries given a window behind the old end
  std::size_t removed = 0;   // entries left without a note
  // Edits (by index) that the notes file has no room for: the text is
  // longer than a window holds, or would pass the last position a window
  // can start at.  Their entries keep their windows.
  std::vector<std::size_t> unplaced;
  // Entries not edited whose note the appended text would change: their
  // windows reach past the old end of the file.  The image is then not to
  // be written.
  std::vector<std::size_t> disturbed;
};

// In place: the window keeps its start and takes the text's length; the
// bytes it no longer shows stay as they were.  Each edit names a distinct
// entry.
NoteEditResult PlaceNoteEdits(DataImage& image, const std::vector<NoteEdit>& edits);

}  // namespace tools
