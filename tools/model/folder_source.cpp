/*
 * Serves the verb list and the notes file through two descriptors that the constructor opens and
 * the destructor closes. The sizes seen at opening bound the later reads. A small notes file is
 * loaded at once, and NoteOf and ReadNotes then work from memory; otherwise each goes back to the
 * descriptor. Negative read results are turned into positive error codes and passed to the folder
 * by ReadFailed, which does not return.
 */
#include "tools/model/folder_source.h"

#include <cerrno>
#include <cstring>

#include "console/host_files.h"
#include "tools/model/tool_error.h"

namespace tools {

FolderSource::FolderSource(console::HostFiles& files, DataFolder& folder) : files_(files), folder_(folder) {
  list_fd_ = folder_.OpenForReading(editor::kVerbListFile, list_size_);
  try {
    notes_fd_ = folder_.OpenForReading(editor::kNotesFile, notes_size_);
  } catch (...) {
    // The destructor does not run for an object whose constructor throws, so the descriptor
    // already open is closed here.
    files_.Close(list_fd_);
    throw;
  }
  if (notes_size_ <= kNotesHeldWhole) {
    notes_.resize(static_cast<std::size_t>(notes_size_));
    const ssize_t got = notes_.empty() ? 0 : files_.ReadAt(notes_fd_, notes_.data(), notes_.size(), 0);
    if (got < 0) {
      files_.Close(list_fd_);
      files_.Close(notes_fd_);
      ReadFailed(editor::kNotesFile, -got);
    }
    notes_.resize(static_cast<std::size_t>(got));  // it may have shrunk meanwhile
    // Keeps the reported size equal to the bytes held.
    notes_size_ = notes_.size();
    notes_held_ = true;
  }
}

FolderSource::~FolderSource() {
  files_.Close(list_fd_);
  files_.Close(notes_fd_);
}

void FolderSource::ReadFailed(const char* name, int64_t error) const { folder_.Fail(name, static_cast<int>(error)); }

std::string FolderSource::ReadEntries(const EntryBlock& block) const {
  constexpr std::size_t kRecord = EntryView::kSize;
  std::string buffer(kBlockEntries * kRecord, '\0');
  std::size_t first = 0;
  std::size_t kept = 0;  // the start of a record from the last read
  // The size seen at the start: a list that grows meanwhile is read as it was.
  for (uint64_t at = 0; at < list_size_;) {
    // `kept` is less than one record, so there is always room to read into.
    const auto want = static_cast<std::size_t>(std::min<uint64_t>(buffer.size() - kept, list_size_ - at));
    const ssize_t got = files_.ReadAt(list_fd_, buffer.data() + kept, want, static_cast<int64_t>(at));
    if (got < 0) ReadFailed(editor::kVerbListFile, -got);
    if (got == 0) break;  // it shrank
    at += static_cast<uint64_t>(got);
    const std::size_t held = kept + static_cast<std::size_t>(got);
    const std::size_t whole = held / kRecord;
    // The span is made over `buffer`, which the next read overwrites, so the callback must be done
    // with those bytes when it returns.
    if (whole > 0) block(first, EntrySpan(std::string_view(buffer).substr(0, whole * kRecord)));
    first += whole;
    kept = held - whole * kRecord;
    // Moves the cut-off record to the front for the next read to complete. With records of 96
    // bytes, 200 held give two whole ones and 8 kept.
    std::memmove(buffer.data(), buffer.data() + whole * kRecord, kept);
  }
  return buffer.substr(0, kept);
}

EntryList FolderSource::ReadAllEntries() const {
  std::string bytes(static_cast<std::size_t>(list_size_), '\0');
  const ssize_t got = bytes.empty() ? 0 : files_.ReadAt(list_fd_, bytes.data(), bytes.size(), 0);
  if (got < 0) ReadFailed(editor::kVerbListFile, -got);
  bytes.resize(static_cast<std::size_t>(got));  // it may have shrunk meanwhile
  return EntryList(std::move(bytes));
}

std::string_view FolderSource::NoteOf(EntryView entry, std::string& scratch) const {
  if (notes_held_) return NoteWindow(notes_, entry, scratch);
  // The length test also stops a negative NoteLength from turning into a huge size below.
  if (!DataImage::WindowLoads(entry.NoteStart(), notes_size_) || entry.NoteLength() <= 0) return {};
  // Zero bytes past the end of the file, as the editor reads them.
  scratch.assign(static_cast<std::size_t>(entry.NoteLength()), '\0');
  // NoteStart counts from 1, file offsets from 0; widening first keeps the subtraction from
  // overflowing.
  const ssize_t got = files_.ReadAt(notes_fd_, scratch.data(), scratch.size(), int64_t{entry.NoteStart()} - 1);
  if (got < 0) ReadFailed(editor::kNotesFile, -got);
  return scratch;
}

void FolderSource::ReadNotes(const std::function<void(std::string_view)>& piece) const {
  if (notes_held_) {
    ForEachPiece(notes_, piece);
    return;
  }
  std::string buffer(static_cast<std::size_t>(std::min<uint64_t>(kPieceSize, notes_size_)), '\0');
  // The size seen at the start: a file that grows meanwhile is read as it was.
  for (uint64_t at = 0; at < notes_size_;) {
    const auto want = static_cast<std::size_t>(std::min<uint64_t>(kPieceSize, notes_size_ - at));
    const ssize_t got = files_.ReadAt(notes_fd_, buffer.data(), want, static_cast<int64_t>(at));
    if (got < 0) ReadFailed(editor::kNotesFile, -got);
    if (got == 0) break;  // it shrank
    piece(std::string_view(buffer.data(), static_cast<std::size_t>(got)));
    at += static_cast<uint64_t>(got);
  }
}

}  // namespace tools
