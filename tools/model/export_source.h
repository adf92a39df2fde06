#pragma once
// What an export writer reads: the entries, the partial record after them,
// each entry's note as the editor shows it, and the notes file in pieces.
// An export of a folder never holds the verb list whole (it is read a
// block at a time, as cat reads it) nor a large notes file; the same
// writers run on a DataImage in memory.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "tools/model/data_image.h"
#include "tools/model/entry_list.h"

namespace console {
class HostFiles;
}

namespace tools {

class ExportSource {
 public:
  // The largest piece of the notes file handed out at once.
  static constexpr std::size_t kPieceSize = std::size_t{1} << 20;

  // The records a block of the verb list holds.
  static constexpr std::size_t kBlockEntries = 1365;  // 128 KB

  using EntryBlock = std::function<void(std::size_t first, EntrySpan block)>;

  virtual ~ExportSource() = default;
  // Every whole record of the verb list in order, a block at a time
  // (`first`: the 0-based number of the block's first entry); returns the
  // partial record after the last, fewer than 96 bytes.
  virtual std::string ReadEntries(const EntryBlock& block) const = 0;
  // The whole list, for the writers that need it at once.
  virtual EntryList ReadAllEntries() const = 0;
  virtual uint64_t notes_size() const = 0;
  // The note the editor shows for `entry` (DataImage::LoadNoteWindow): the
  // notes held in memory where they hold the whole window, else the bytes
  // put into `scratch`.  Good until `scratch` changes.
  virtual std::string_view NoteOf(EntryView entry, std::string& scratch) const = 0;
  // The notes file from its first byte to its last, in pieces of at most
  // kPieceSize bytes.
  virtual void ReadNotes(const std::function<void(std::string_view)>& piece) const = 0;
};

// `notes` held in memory, in the pieces ReadNotes hands out.
void ForEachPiece(std::string_view notes, const std::function<void(std::string_view)>& piece);

// The window of `entry` in `notes` (the whole notes file), as NoteOf gives it.
std::string_view NoteWindow(std::string_view notes, EntryView entry, std::string& scratch);

// A DataImage held in memory, its entries encoded as the file holds them.
class ImageSource : public ExportSource {
 public:
  explicit ImageSource(const DataImage& image)
      : image_(image), entries_(EntryList::FromRecords(image.entries, image.tail)) {}
  std::string ReadEntries(const EntryBlock& block) const override;
  EntryList ReadAllEntries() const override { return entries_; }
  uint64_t notes_size() const override { return image_.notes.size(); }
  std::string_view NoteOf(EntryView entry, std::string& scratch) const override {
    return NoteWindow(image_.notes, entry, scratch);
  }
  void ReadNotes(const std::function<void(std::string_view)>& piece) const override;

 private:
  const DataImage& image_;
  EntryList entries_;
};

// Where the notes file is cut into lines: after a line feed, or after this
// many bytes.
inline constexpr std::size_t kNotesChunk = 64;
std::size_t NextNotesChunk(std::string_view notes, std::size_t from);

// The notes file cut as the tsv and json forms cut it: after a line feed,
// or after kNotesChunk bytes, whatever the pieces it arrives in.
class NotesChunker {
 public:
  explicit NotesChunker(std::function<void(std::string_view)> chunk) : chunk_(std::move(chunk)) {}
  void Feed(std::string_view piece);
  // Hands out what is left over at the end of the file.
  void Finish();

 private:
  std::function<void(std::string_view)> chunk_;
  std::string pending_;  // fewer than kNotesChunk bytes, no line feed
};

// Every chunk of `source`'s notes file, in order.
void ForEachNotesChunk(const ExportSource& source, const std::function<void(std::string_view)>& chunk);

}  // namespace tools
