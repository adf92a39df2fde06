#pragma once
// What a command writes to an output stream, gathered in one buffer and
// handed on a buffer at a time: one write per buffer however small the
// pieces, and no stream call per piece.  A writer asks for room, writes
// with a pointer and says where it stopped.
#include <charconv>
#include <cstring>
#include <cstddef>
#include <iosfwd>
#include <memory>
#include <string_view>

namespace tools {

class OutputBuffer {
 public:
  static constexpr std::size_t kCapacity = std::size_t{1} << 17;

  explicit OutputBuffer(std::ostream& out);
  // What is left goes to the stream; a failed write shows in its state,
  // which the commands check when they are done.
  ~OutputBuffer();
  OutputBuffer(const OutputBuffer&) = delete;
  OutputBuffer& operator=(const OutputBuffer&) = delete;

  // Room for `size` more bytes, good until the next call; the buffer
  // grows for a piece larger than it.
  char* Reserve(std::size_t size) {
    if (size > capacity_ - used_) MakeRoom(size);
    return buffer_.get() + used_;
  }
  // Keeps what was written from the last Reserve up to `end`.
  void Commit(const char* end) { used_ = static_cast<std::size_t>(end - buffer_.get()); }

  void Append(std::string_view text) {
    char* at = Reserve(text.size());
    if (!text.empty()) std::memcpy(at, text.data(), text.size());
    used_ += text.size();
  }
  void Append(char c) {
    *Reserve(1) = c;
    ++used_;
  }
  template <typename Integer>
  void AppendNumber(Integer value) {
    char* at = Reserve(kMaxDigits);
    Commit(std::to_chars(at, at + kMaxDigits, value).ptr);
  }

  // Hands everything gathered to the stream.
  void Flush();

 private:
  static constexpr std::size_t kMaxDigits = 24;
  void MakeRoom(std::size_t size);

  std::ostream& out_;
  std::unique_ptr<char[]> buffer_;
  std::size_t capacity_ = kCapacity;
  std::size_t used_ = 0;
};

// Writes at a pointer, for the code that has asked an OutputBuffer for room.
inline char* Put(char* at, std::string_view text) {
  if (!text.empty()) std::memcpy(at, text.data(), text.size());
  return at + text.size();
}
template <typename Integer>
char* PutNumber(char* at, Integer value) {
  return std::to_chars(at, at + 24, value).ptr;
}

}  // namespace tools
