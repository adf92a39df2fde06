#pragma once
// The members of a zip archive held in memory (an xlsx workbook), unpacked
// with minizip.  Every member is inflated into a string capped at the size
// the caller gives, so a small archive that claims or inflates to gigabytes
// is refused instead of filling the memory.
#include <cstddef>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace tools {

struct XlsxLibrary;

// The archive, or one of its members, cannot be read; the message says why.
class ZipError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class ZipArchive {
 public:
  // Whether `bytes` begin as a zip archive's first member does.
  static bool LooksLikeZip(std::string_view bytes);

  // `bytes` must outlive the archive.  Throws ZipError when they are no zip
  // archive, ToolError when verbtool's module for minizip is missing.
  explicit ZipArchive(std::string_view bytes);
  ~ZipArchive();
  ZipArchive(const ZipArchive&) = delete;
  ZipArchive& operator=(const ZipArchive&) = delete;

  // The member `name` (its path in the archive) inflated; nullopt when the
  // archive has none of that name.  Throws ZipError when it is damaged,
  // encrypted, or larger than `most_bytes`.
  std::optional<std::string> Read(std::string_view name, std::size_t most_bytes);

  struct Stream;  // the bytes as minizip reads them

 private:
  const XlsxLibrary& zip_;  // minizip, from verbtool's module
  std::unique_ptr<Stream> stream_;
  void* file_ = nullptr;  // minizip's unzFile
};

}  // namespace tools
