#pragma once
// The file that `verbtool compact` keeps in the folder that holds the verb
// list while it replaces the two data files one after the other.  While it
// is there the pair may be half replaced: the editor does not open such a
// folder, and the next compact finishes the job.
namespace editor {

inline constexpr const char* kCompactJournal = "verbtool-compact.journal";

}  // namespace editor
