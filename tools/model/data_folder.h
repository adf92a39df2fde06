#pragma once
// The folder that holds the two data files: reads them whole and takes the
// lock of a command that writes them (the writes: pair_writer.h).
#include <cstdint>
#include <optional>
#include <string>

#include "tools/model/data_image.h"

namespace console {
class HostFiles;
}

namespace tools {

class DataFolder {
 public:
  // `files` is rooted at the folder; `shown` is how messages name it
  // ("." names files without a folder part).
  DataFolder(console::HostFiles& files, std::string shown) : files_(files), shown_(std::move(shown)) {}

  // The name of a file in the folder as messages give it.
  std::string Shown(const std::string& name) const;

  // The folder as messages name it.
  std::string ShownFolder() const { return shown_.empty() ? std::string(".") : shown_; }

  // Both files, which must exist and be regular files.  Throws ToolError.
  DataImage Read();

  // Takes the lock for a command that writes the data files, as the editor
  // does: the folder's and that of each folder that really holds one of
  // the files (where a symbolic link leads); it lasts as long as `files`.
  // Throws ToolError while another program (an open editor, another
  // verbtool) holds one.  Where the file system cannot lock, goes on
  // without, as the editor does.
  void LockForWriting();

  // One file whole; throws ToolError.
  std::string ReadWhole(const std::string& name);
  // The same, nullopt when there is no such file (or a symbolic link that
  // leads nowhere).
  std::optional<std::string> ReadIfThere(const std::string& name);
  // A file of verbtool's own, never read through a symbolic link (one in
  // its place is an error).
  std::string ReadOwn(const std::string& name);
  // A descriptor for reading a regular file, and its size; throws ToolError.
  int OpenForReading(const std::string& name, uint64_t& size);
  [[noreturn]] void Fail(const std::string& name, int error) const;

 private:
  // OpenForReading, or -ENOENT when there is no such file.
  int OpenIfThere(const std::string& name, uint64_t& size, int flags = 0);
  std::string ReadOpen(const std::string& name, int fd, uint64_t size);

  console::HostFiles& files_;
  std::string shown_;
};

}  // namespace tools
