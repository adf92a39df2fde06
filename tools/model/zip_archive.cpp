/*
 * Unpacks named parts of a zip archive held in memory. The constructor gives minizip a set of
 * callbacks with a Stream as their opaque pointer; OpenStream returns that pointer as the open
 * file, and reads and seeks then work on its position. Read finds a part, refuses it if encrypted
 * or too large, and inflates it piece by piece under the caller's limit. minizip has one current
 * part per open archive, so each Read opens and closes its own.
 */
#include "tools/model/zip_archive.h"

#include <algorithm>
#include <cstring>

#include "tools/model/xlsx_library.h"

namespace tools {

// minizip reads through these callbacks, so the archive never touches a file.
struct ZipArchive::Stream {
  // A view only: the caller's bytes must outlive the archive.
  std::string_view bytes;
  ZPOS64_T position = 0;
};

namespace {

using Stream = ZipArchive::Stream;

voidpf ZCALLBACK OpenStream(voidpf opaque, const void*, int mode) {
  // Read only: there is nothing to write to.
  if ((mode & ZLIB_FILEFUNC_MODE_READWRITEFILTER) != ZLIB_FILEFUNC_MODE_READ) return nullptr;
  return opaque;
}

uLong ZCALLBACK ReadStream(voidpf, voidpf stream, void* buffer, uLong size) {
  auto& s = *static_cast<Stream*>(stream);
  // A seek to the end leaves position equal to the size; testing it first keeps the subtraction
  // below from wrapping.
  if (s.position >= s.bytes.size()) return 0;
  const auto count = std::min<ZPOS64_T>(size, s.bytes.size() - s.position);
  std::memcpy(buffer, s.bytes.data() + s.position, static_cast<std::size_t>(count));
  s.position += count;
  return static_cast<uLong>(count);
}

uLong ZCALLBACK WriteStream(voidpf, voidpf, const void*, uLong) { return 0; }

ZPOS64_T ZCALLBACK TellStream(voidpf, voidpf stream) { return static_cast<Stream*>(stream)->position; }

long ZCALLBACK SeekStream(voidpf, voidpf stream, ZPOS64_T offset, int origin) {
  auto& s = *static_cast<Stream*>(stream);
  const ZPOS64_T size = s.bytes.size();
  ZPOS64_T base = 0;
  switch (origin) {
    case ZLIB_FILEFUNC_SEEK_SET: base = 0; break;
    case ZLIB_FILEFUNC_SEEK_CUR: base = s.position; break;
    case ZLIB_FILEFUNC_SEEK_END: base = size; break;
    default: return -1;
  }
  // Offsets past the end are refused, and so is a sum that would wrap.
  if (offset > size || base > size - offset) return -1;
  // With 100 bytes, an offset of 40 from position 60 lands on 100, which is allowed; 41 is refused
  // above.
  s.position = base + offset;
  return 0;
}

int ZCALLBACK CloseStream(voidpf, voidpf) { return 0; }
int ZCALLBACK StreamError(voidpf, voidpf) { return 0; }

std::string Quoted(std::string_view name) {
  std::string text = "\"";
  text += name;
  text += '"';
  return text;
}

}  // namespace

bool ZipArchive::LooksLikeZip(std::string_view bytes) { return bytes.starts_with(std::string_view("PK\x03\x04", 4)); }

// The Stream is on the heap so that the pointer minizip keeps does not change.
ZipArchive::ZipArchive(std::string_view bytes) : zip_(LoadXlsxLibrary()), stream_(std::make_unique<Stream>()) {
  stream_->bytes = bytes;
  zlib_filefunc64_def functions{};
  functions.zopen64_file = OpenStream;
  functions.zread_file = ReadStream;
  functions.zwrite_file = WriteStream;
  functions.ztell64_file = TellStream;
  functions.zseek64_file = SeekStream;
  functions.zclose_file = CloseStream;
  functions.zerror_file = StreamError;
  functions.opaque = stream_.get();
  file_ = zip_.open("", &functions);
  if (file_ == nullptr) throw ZipError("not a zip archive, or one whose table of contents is damaged");
}

// This body runs before stream_ is destroyed, so the callbacks still have their Stream while
// closing.
ZipArchive::~ZipArchive() { zip_.close(static_cast<unzFile>(file_)); }

// nullopt means that the part is absent; the other failures throw ZipError.
std::optional<std::string> ZipArchive::Read(std::string_view name, std::size_t most_bytes) {
  const auto file = static_cast<unzFile>(file_);
  const std::string path(name);
  // Part names of an Office file are not case-sensitive (2: compare without case).
  if (zip_.locate_file(file, path.c_str(), 2) != UNZ_OK) return std::nullopt;
  unz_file_info64 info{};
  if (zip_.current_file_info(file, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK)
    throw ZipError(Quoted(name) + " in the archive is damaged");
  if ((info.flag & 1u) != 0) throw ZipError(Quoted(name) + " in the archive is encrypted");
  const std::string too_large =
      Quoted(name) + " in the archive unpacks to more than " + std::to_string(most_bytes >> 20) + " MiB; not read";
  if (info.uncompressed_size > most_bytes) throw ZipError(too_large);
  if (zip_.open_current_file(file) != UNZ_OK) throw ZipError(Quoted(name) + " in the archive cannot be unpacked");
  // The sizes the archive claims are not trusted: the cap holds for what
  // is actually inflated.
  std::string bytes;
  char buffer[65536];
  for (;;) {
    const int n = zip_.read_current_file(file, buffer, sizeof buffer);
    if (n < 0) {
      zip_.close_current_file(file);
      throw ZipError(Quoted(name) + " in the archive is damaged (unzip error " + std::to_string(n) + ")");
    }
    if (n == 0) break;
    // Compared with the room left: bytes never exceeds most_bytes, so the difference cannot wrap.
    // With a limit of 100000, a first piece of 65536 leaves room for 34464.
    if (static_cast<std::size_t>(n) > most_bytes - bytes.size()) {
      zip_.close_current_file(file);
      throw ZipError(too_large);
    }
    bytes.append(buffer, static_cast<std::size_t>(n));
  }
  // minizip reports a wrong CRC at this close, and only for a part read to its end, so the bytes
  // are returned after it.
  if (zip_.close_current_file(file) != UNZ_OK) throw ZipError(Quoted(name) + " in the archive fails its checksum");
  return bytes;
}

}  // namespace tools
