#pragma once
// The data files of a folder as an export reads them: the verb list a
// block at a time; a notes file of up to kNotesHeldWhole bytes whole, a
// larger one through one descriptor, a window or a piece at a time.
#include <cstdint>
#include <string>

#include "tools/model/data_folder.h"
#include "tools/model/export_source.h"

namespace console {
class HostFiles;
}

namespace tools {

class FolderSource : public ExportSource {
 public:
  // Below this a notes file is read at once: one read instead of one for
  // each entry's window.
  static constexpr uint64_t kNotesHeldWhole = uint64_t{16} << 20;

  // Opens both files; throws ToolError when either cannot be read.
  FolderSource(console::HostFiles& files, DataFolder& folder);
  ~FolderSource() override;
  FolderSource(const FolderSource&) = delete;
  FolderSource& operator=(const FolderSource&) = delete;

  std::string ReadEntries(const EntryBlock& block) const override;
  // In one read.
  EntryList ReadAllEntries() const override;
  uint64_t notes_size() const override { return notes_size_; }
  std::string_view NoteOf(EntryView entry, std::string& scratch) const override;
  void ReadNotes(const std::function<void(std::string_view)>& piece) const override;

 private:
  [[noreturn]] void ReadFailed(const char* name, int64_t error) const;

  console::HostFiles& files_;
  DataFolder& folder_;
  int list_fd_ = -1;
  uint64_t list_size_ = 0;
  std::string notes_;  // when they are held whole
  bool notes_held_ = false;
  int notes_fd_ = -1;
  uint64_t notes_size_ = 0;
};

}  // namespace tools
