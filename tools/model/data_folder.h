#pragma once
// The folder that holds the two data files: reads them whole, and writes a
// new pair without ever leaving a half-written file under either name.
#include <cstdint>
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

  // Both files, which must exist and be regular files.  Throws ToolError.
  DataImage Read();
  // Both files from `image`.  Each is written to a new file in the folder,
  // flushed to disk and only then given its name.  Without `replace`,
  // existing data files are left alone and nothing is written.  On failure
  // no temporary file stays behind.  Throws ToolError.
  void Write(const DataImage& image, bool replace);

  // Takes the folder's lock for a command that writes the data files; it
  // lasts as long as `files`.  Throws ToolError while another program (an
  // open editor, another verbtool) holds it.  Where the file system cannot
  // lock, goes on without, as the editor does.
  void LockForWriting();

  // One file whole; throws ToolError.
  std::string ReadWhole(const std::string& name);
  // A descriptor for reading a regular file, and its size; throws ToolError.
  int OpenForReading(const std::string& name, uint64_t& size);
  [[noreturn]] void Fail(const std::string& name, int error) const;

 private:
  // Fails unless `name` is missing or a regular file; true when it exists.
  bool ExistsAsFile(const std::string& name, int& mode);
  std::string WriteTemporary(const std::string& name, const std::string& bytes, int mode);

  console::HostFiles& files_;
  std::string shown_;
};

}  // namespace tools
