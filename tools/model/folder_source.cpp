#include "tools/model/folder_source.h"

#include <cerrno>
#include <cstring>

#include "console/host_files.h"
#include "tools/model/tool_error.h"

namespace tools {

FolderSource::FolderSource(console::HostFiles& files, DataFolder& folder) : files_(files), folder_(folder) {
  const std::string verb_list = folder_.ReadWhole(editor::kVerbListFile);
  image_ = DataImage::FromFiles(verb_list, "");
  notes_fd_ = folder_.OpenForReading(editor::kNotesFile, notes_size_);
  if (notes_size_ <= kNotesHeldWhole) {
    image_.notes.resize(static_cast<std::size_t>(notes_size_));
    const ssize_t got = image_.notes.empty() ? 0 : files_.ReadAt(notes_fd_, image_.notes.data(), image_.notes.size(), 0);
    if (got < 0) ReadFailed(-got);
    image_.notes.resize(static_cast<std::size_t>(got));  // it may have shrunk meanwhile
    notes_size_ = image_.notes.size();
    notes_held_ = true;
  }
}

FolderSource::~FolderSource() {
  if (notes_fd_ >= 0) files_.Close(notes_fd_);
}

void FolderSource::ReadFailed(int64_t error) const { folder_.Fail(editor::kNotesFile, static_cast<int>(error)); }

std::string FolderSource::NoteOf(const editor::VerbRecord& record) const {
  if (notes_held_) return image_.NoteOf(record);
  if (!DataImage::WindowLoads(record.NoteStart, notes_size_) || record.NoteLength <= 0) return {};
  // Zero bytes past the end of the file, as the editor reads them.
  std::string note(static_cast<std::size_t>(record.NoteLength), '\0');
  const ssize_t got = files_.ReadAt(notes_fd_, note.data(), note.size(), int64_t{record.NoteStart} - 1);
  if (got < 0) ReadFailed(-got);
  return note;
}

void FolderSource::ReadNotes(const std::function<void(std::string_view)>& piece) const {
  if (notes_held_) {
    ImageSource(image_).ReadNotes(piece);
    return;
  }
  std::string buffer(static_cast<std::size_t>(std::min<uint64_t>(kPieceSize, notes_size_)), '\0');
  // The size seen at the start: a file that grows meanwhile is read as it was.
  for (uint64_t at = 0; at < notes_size_;) {
    const auto want = static_cast<std::size_t>(std::min<uint64_t>(kPieceSize, notes_size_ - at));
    const ssize_t got = files_.ReadAt(notes_fd_, buffer.data(), want, static_cast<int64_t>(at));
    if (got < 0) ReadFailed(-got);
    if (got == 0) break;  // it shrank
    piece(std::string_view(buffer.data(), static_cast<std::size_t>(got)));
    at += static_cast<uint64_t>(got);
  }
}

}  // namespace tools
