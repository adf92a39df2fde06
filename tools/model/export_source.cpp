/*
 * Hands out entries and notes in bounded pieces, as views where the bytes already lie together in
 * memory. Notes are cut into chunks either from the whole text, by NextNotesChunk, or from
 * arriving pieces, by NotesChunker; both must cut at the same places.
 */
#include "tools/model/export_source.h"

#include <algorithm>

namespace tools {

std::string_view NoteWindow(std::string_view notes, EntryView entry, std::string& scratch) {
  const int32_t start = entry.NoteStart();
  const int16_t length = entry.NoteLength();
  if (!DataImage::WindowLoads(start, notes.size()) || length <= 0) return {};
  const auto size = static_cast<std::size_t>(length);
  // Starts count from 1, and substr stops at the end of the notes. With 10 bytes of notes, start 8
  // and length 5, three bytes are found and two zeros added below.
  const std::string_view window = notes.substr(static_cast<std::size_t>(start) - 1, size);
  if (window.size() == size) return window;
  // Zero bytes past the end of the file, as the editor reads them.
  scratch.assign(window);
  scratch.resize(size, '\0');
  return scratch;
}

std::string ImageSource::ReadEntries(const EntryBlock& block) const {
  const EntrySpan all = entries_.records();
  for (std::size_t first = 0; first < all.size(); first += kBlockEntries) {
    // The last block may be short: 3,000 entries come as 1,365, 1,365 and 270.
    const std::size_t count = std::min(kBlockEntries, all.size() - first);
    block(first, EntrySpan(all.Bytes().substr(first * EntryView::kSize, count * EntryView::kSize)));
  }
  return std::string(entries_.tail());
}

void ForEachPiece(std::string_view notes, const std::function<void(std::string_view)>& piece) {
  for (std::size_t from = 0; from < notes.size(); from += ExportSource::kPieceSize)
    piece(notes.substr(from, ExportSource::kPieceSize));
}

void ImageSource::ReadNotes(const std::function<void(std::string_view)>& piece) const {
  ForEachPiece(image_.notes, piece);
}

std::size_t NextNotesChunk(std::string_view notes, std::size_t from) {
  // Only the chunk's own bytes are searched: the rest of a file without
  // line feeds is never looked at again.
  const std::size_t limit = std::min(notes.size(), from + kNotesChunk);
  const std::size_t line_feed = notes.substr(from, limit - from).find('\n');
  return line_feed != std::string_view::npos ? from + line_feed + 1 : limit;
}

void NotesChunker::Feed(std::string_view piece) {
  while (!piece.empty()) {
    // Never zero, since pending_ stays under 64 bytes. With 60 pending and 10 arriving without a
    // line feed, 4 complete the chunk and 6 wait for the next.
    const std::size_t room = kNotesChunk - pending_.size();
    const std::string_view window = piece.substr(0, room);
    const std::size_t line_feed = window.find('\n');
    std::size_t take = 0;
    if (line_feed != std::string_view::npos) {
      take = line_feed + 1;
    } else if (window.size() == room) {
      take = room;
    } else {  // the piece ends inside a chunk
      pending_.append(window);
      return;
    }
    if (pending_.empty()) {
      // With nothing pending the chunk is a view into the piece, not a copy, so the callback must
      // not keep it.
      chunk_(piece.substr(0, take));
    } else {
      pending_.append(piece.substr(0, take));
      chunk_(pending_);
      pending_.clear();
    }
    piece.remove_prefix(take);
  }
}

void NotesChunker::Finish() {
  if (!pending_.empty()) chunk_(pending_);
  pending_.clear();
}

void ForEachNotesChunk(const ExportSource& source, const std::function<void(std::string_view)>& chunk) {
  NotesChunker chunker(chunk);
  source.ReadNotes([&](std::string_view piece) { chunker.Feed(piece); });
  // Without this call a last line that has no line feed would be lost.
  chunker.Finish();
}

}  // namespace tools
