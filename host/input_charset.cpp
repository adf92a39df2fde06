/*
 * Reads one character at a time from the start of a byte string in the terminal's charset.
 * ForCodeset decides once how that is done: directly as UTF-8, from a table of the upper 128
 * bytes, or by calling iconv for each character. Next then follows that choice, after taking bytes
 * below 128 as ASCII. Copies of an InputCharset share one iconv handle, which works because each
 * conversion first resets its state.
 */
#include "host/input_charset.h"

#include <iconv.h>

#include <cerrno>

namespace host {
namespace {

uint8_t Byte(std::string_view bytes, std::size_t i) { return static_cast<uint8_t>(bytes[i]); }

// Lets spellings of one name compare equal: "UTF-8" and "utf_8" both become "utf8". Dots stay,
// hence "ansix3.41968" for ANSI_X3.4-1968.
std::string Normalised(std::string_view name) {
  std::string lower;
  for (const char c : name) {
    if (c == '-' || c == '_') continue;
    lower.push_back(c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c);
  }
  return lower;
}

// 0 marks a byte that can start no character: a continuation byte, 0xC0 and 0xC1 (overlong forms
// only), or 0xF5 and above (past 0x10FFFF).
std::size_t Utf8Length(uint8_t lead) {
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 0;
}

InputCharset::Character NextUtf8(std::string_view bytes) {
  using Scan = InputCharset::Scan;
  const std::size_t n = Utf8Length(Byte(bytes, 0));
  if (n == 0) return {Scan::kInvalid, 1, 0};
  for (std::size_t i = 1; i < n; ++i) {
    if (i >= bytes.size()) return {Scan::kIncomplete, 0, 0};
    // Only the bytes before the offending one are given up, so it is read afresh: in E2 41 the E2
    // is invalid and the A survives.
    if ((Byte(bytes, i) & 0xC0) != 0x80) return {Scan::kInvalid, i, 0};
  }
  // The lead byte's payload, then six bits from each further byte: E2 82 AC goes 0x2, 0x82,
  // 0x20AC.
  char32_t c = Byte(bytes, 0) & (n == 2 ? 0x1Fu : n == 3 ? 0x0Fu : 0x07u);
  for (std::size_t i = 1; i < n; ++i) c = (c << 6) | (Byte(bytes, i) & 0x3Fu);
  const bool overlong = (n == 3 && c < 0x800) || (n == 4 && c < 0x10000);
  if (overlong || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return {Scan::kInvalid, n, 0};
  return {Scan::kComplete, n, c};
}

}  // namespace

struct InputCharset::Converter {
  explicit Converter(iconv_t h) : handle(h) {}
  ~Converter() { iconv_close(handle); }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;

  // One character from the start of `bytes`.  iconv is told to give back
  // room for a single UTF-32 code, so it stops after the first character.
  Character Convert(std::string_view bytes) {
    iconv(handle, nullptr, nullptr, nullptr, nullptr);  // the initial shift state
    constexpr std::size_t kLongest = 8;  // no charset iconv knows has longer characters
    char in[kLongest];
    const std::size_t in_length = std::min(bytes.size(), kLongest);
    bytes.copy(in, in_length);
    unsigned char out[4] = {};
    char* in_at = in;
    std::size_t in_left = in_length;
    char* out_at = reinterpret_cast<char*>(out);
    std::size_t out_left = sizeof out;
    const std::size_t result = iconv(handle, &in_at, &in_left, &out_at, &out_left);
    const int error = result == static_cast<std::size_t>(-1) ? errno : 0;
    const std::size_t taken = in_length - in_left;
    // This test comes before the one on the error: with more input behind the first character
    // iconv fails for want of room, yet that character has been converted.
    if (out_left == 0 && taken > 0) {
      const char32_t code = out[0] | (char32_t{out[1]} << 8) | (char32_t{out[2]} << 16) | (char32_t{out[3]} << 24);
      return {Scan::kComplete, taken, code};
    }
    // EINVAL means the input ends inside a character. With eight bytes given, more would not help,
    // so one byte is skipped as invalid.
    if (error == EINVAL && in_length < kLongest) return {Scan::kIncomplete, 0, 0};
    return {Scan::kInvalid, 1, 0};
  }

  iconv_t handle;
};

bool CodesetReadsAsUtf8(std::string_view codeset) {
  const std::string name = Normalised(codeset);
  return name.empty() || name == "utf8" || name == "ansix3.41968" || name == "ascii" || name == "usascii" ||
         name == "646";
}

InputCharset InputCharset::Utf8() { return InputCharset(); }

InputCharset InputCharset::ForCodeset(std::string_view codeset) {
  InputCharset charset;
  if (CodesetReadsAsUtf8(codeset)) return charset;
  const std::string name(codeset);
  const iconv_t handle = iconv_open("UTF-32LE", name.c_str());
  // An unknown name leaves the default charset, so name() then says "UTF-8" and not what was asked
  // for.
  if (handle == reinterpret_cast<iconv_t>(-1)) return charset;
  auto converter = std::make_shared<Converter>(handle);
  charset.name_ = name;
  // A charset in which every byte is a character on its own (or none) is
  // read from a table.
  bool single_byte = true;
  for (int byte = 128; byte < 256 && single_byte; ++byte) {
    const char one = static_cast<char>(byte);
    const Character c = converter->Convert(std::string_view(&one, 1));
    // A byte that needs a successor ends the probing. The table is then only partly filled, but
    // kIconv does not read it.
    if (c.scan == Scan::kIncomplete) single_byte = false;
    charset.table_[static_cast<std::size_t>(byte - 128)] = c.scan == Scan::kComplete ? c.code : 0;
  }
  if (single_byte) {
    charset.kind_ = Kind::kTable;
  } else {
    charset.kind_ = Kind::kIconv;
    charset.converter_ = std::move(converter);
  }
  return charset;
}

InputCharset::Character InputCharset::Next(std::string_view bytes) const {
  if (bytes.empty()) return {Scan::kIncomplete, 0, 0};
  const uint8_t lead = Byte(bytes, 0);
  if (lead < 0x80) return {Scan::kComplete, 1, lead};
  switch (kind_) {
    case Kind::kUtf8:
      return NextUtf8(bytes);
    case Kind::kTable: {
      const char32_t code = table_[lead - 128u];
      if (code == 0) return {Scan::kInvalid, 1, 0};
      return {Scan::kComplete, 1, code};
    }
    case Kind::kIconv:
      return converter_->Convert(bytes);
  }
  return {Scan::kInvalid, 1, 0};
}

}  // namespace host
