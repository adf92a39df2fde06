#pragma once
// The character set the terminal's bytes are in: the locale's (its
// nl_langinfo(CODESET)), read with iconv.  UTF-8 is decoded here directly;
// so is the C/POSIX locale's ASCII, since a terminal reached without a
// locale (an ssh login, say) usually sends UTF-8 all the same.  A
// single-byte charset (Latin-1 and its kin) is turned into a table once.
#include <array>
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace host {

class InputCharset {
 public:
  static InputCharset Utf8();
  // The charset of that name, as iconv knows it; UTF-8 for ASCII, for an
  // empty name and for a name iconv does not know.
  static InputCharset ForCodeset(std::string_view codeset);

  enum class Scan { kIncomplete, kComplete, kInvalid };
  struct Character {
    Scan scan = Scan::kInvalid;
    std::size_t length = 0;  // complete or invalid: the bytes it takes
    char32_t code = 0;       // complete: the character
  };
  // The character that `bytes` starts with (its first byte 128 or above;
  // bytes below 128 are ASCII in every charset taken here).
  Character Next(std::string_view bytes) const;

  bool utf8() const { return kind_ == Kind::kUtf8; }
  const std::string& name() const { return name_; }

 private:
  enum class Kind { kUtf8, kTable, kIconv };
  struct Converter;

  Kind kind_ = Kind::kUtf8;
  std::string name_ = "UTF-8";
  // kTable: the character of each byte from 128 on; 0 where it has none.
  std::array<char32_t, 128> table_{};
  std::shared_ptr<Converter> converter_;  // kIconv
};

// Whether a codeset name means UTF-8 input (UTF-8 itself and ASCII).
bool CodesetReadsAsUtf8(std::string_view codeset);

}  // namespace host
