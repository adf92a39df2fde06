/*
 * Turns JSON text into a tree of JsonValue by recursive descent: ParseJson makes a Parser for one
 * call, Document reads the outermost value, and Value calls itself for members and items. The
 * methods share one position, pos_, and leave it just past what they took. Lines are counted while
 * space is skipped, so space is skipped before a character is looked at. The first fault throws
 * JsonError with the current line, and no partial tree comes back.
 */
#include "tools/json_reader.h"

#include <cstdint>

#include "tools/cp437_codec.h"
#include "tools/quote_input.h"

namespace tools {

// Defaulted here, where JsonValue, which holds further JsonValues in items and members, is a
// complete type.
JsonValue::JsonValue() = default;
JsonValue::JsonValue(const JsonValue&) = default;
JsonValue::JsonValue(JsonValue&&) noexcept = default;
JsonValue& JsonValue::operator=(const JsonValue&) = default;
JsonValue& JsonValue::operator=(JsonValue&&) noexcept = default;
JsonValue::~JsonValue() = default;

namespace {

class Parser {
 public:
  explicit Parser(std::string_view text) : text_(text) {}

  JsonValue Document() {
    JsonValue value = Value(0);
    SkipSpace();
    // Space may follow the value but nothing else: "1 2" fails here.
    if (pos_ < text_.size()) Fail("text after the JSON value");
    return value;
  }

 private:
  [[noreturn]] void Fail(const std::string& message) const { throw JsonError(line_, message); }

  void SkipSpace() {
    while (pos_ < text_.size()) {
      const char c = text_[pos_];
      // A raw newline inside a string is refused as a control character, so counting here is
      // enough to keep line_ right.
      if (c == '\n') ++line_;
      else if (c != ' ' && c != '\t' && c != '\r') return;
      ++pos_;
    }
  }

  // Takes `word` if it comes next, else leaves pos_ alone. What follows the word is not looked at:
  // for "truex" this succeeds, and the caller then refuses the x.
  bool Take(std::string_view word) {
    if (text_.substr(pos_, word.size()) != word) return false;
    pos_ += word.size();
    return true;
  }

  JsonValue Value(int depth) {
    // Bounds the recursion, and with it the stack, before going deeper. The outermost value has
    // depth 0, and one at kMaxJsonDepth still passes.
    if (depth > kMaxJsonDepth) Fail("nested deeper than " + std::to_string(kMaxJsonDepth) + " levels");
    SkipSpace();
    if (pos_ >= text_.size()) Fail("a value expected, found the end of the text");
    JsonValue value;
    // Taken after the space is skipped, so it is the line the value starts on.
    value.line = line_;
    const char c = text_[pos_];
    if (c == '{') {
      value.kind = JsonValue::Kind::kObject;
      ++pos_;
      SkipSpace();
      // The empty object is settled before the loop, which demands a name on each pass; so
      // {"a":1,} fails at the brace after the comma.
      if (pos_ < text_.size() && text_[pos_] == '}') {
        ++pos_;
        return value;
      }
      for (;;) {
        SkipSpace();
        if (pos_ >= text_.size() || text_[pos_] != '"') Fail("a member name in double quotes expected");
        const std::size_t name_line = line_;
        std::string name = String();
        for (const auto& member : value.members)
          if (member.first == name) throw JsonError(name_line, "member " + QuoteInput(name) + " given twice");
        SkipSpace();
        if (pos_ >= text_.size() || text_[pos_] != ':') Fail("':' expected after a member name");
        ++pos_;
        JsonValue member = Value(depth + 1);
        value.members.emplace_back(std::move(name), std::move(member));
        SkipSpace();
        if (pos_ < text_.size() && text_[pos_] == ',') {
          ++pos_;
          continue;
        }
        if (pos_ < text_.size() && text_[pos_] == '}') {
          ++pos_;
          return value;
        }
        Fail("',' or '}' expected in an object");
      }
    }
    if (c == '[') {
      value.kind = JsonValue::Kind::kArray;
      ++pos_;
      SkipSpace();
      if (pos_ < text_.size() && text_[pos_] == ']') {
        ++pos_;
        return value;
      }
      for (;;) {
        // After a comma another value must come: in [1,] Value meets the bracket and fails.
        value.items.push_back(Value(depth + 1));
        SkipSpace();
        if (pos_ < text_.size() && text_[pos_] == ',') {
          ++pos_;
          continue;
        }
        if (pos_ < text_.size() && text_[pos_] == ']') {
          ++pos_;
          return value;
        }
        Fail("',' or ']' expected in an array");
      }
    }
    if (c == '"') {
      value.kind = JsonValue::Kind::kString;
      value.text = String();
      return value;
    }
    if (c == '-' || (c >= '0' && c <= '9')) {
      value.kind = JsonValue::Kind::kNumber;
      // The number stays as the text wrote it, so nothing is rounded or out of range here.
      value.text = Number();
      return value;
    }
    if (Take("true")) {
      value.kind = JsonValue::Kind::kBool;
      value.boolean = true;
      return value;
    }
    if (Take("false")) {
      value.kind = JsonValue::Kind::kBool;
      return value;
    }
    // Null leaves kind at its default, just as false above leaves boolean at its own.
    if (Take("null")) return value;
    Fail("a JSON value expected");
  }

  // Checks the number against JSON's grammar and returns its characters unconverted. A leading 0
  // ends the whole part: from "012" it takes "0", and the caller then fails on the 1.
  std::string Number() {
    const std::size_t start = pos_;
    auto digits = [&] {
      const std::size_t from = pos_;
      while (pos_ < text_.size() && text_[pos_] >= '0' && text_[pos_] <= '9') ++pos_;
      return pos_ > from;
    };
    // No bounds check is needed: Value has already seen a minus or a digit here.
    if (text_[pos_] == '-') ++pos_;
    if (pos_ < text_.size() && text_[pos_] == '0') {
      ++pos_;
    } else if (!digits()) {
      Fail("a digit expected in a number");
    }
    if (pos_ < text_.size() && text_[pos_] == '.') {
      ++pos_;
      if (!digits()) Fail("a digit expected after the decimal point");
    }
    if (pos_ < text_.size() && (text_[pos_] == 'e' || text_[pos_] == 'E')) {
      ++pos_;
      if (pos_ < text_.size() && (text_[pos_] == '+' || text_[pos_] == '-')) ++pos_;
      if (!digits()) Fail("a digit expected in the exponent");
    }
    return std::string(text_.substr(start, pos_ - start));
  }

  int Hex4() {
    // pos_ is at most the size, so the subtraction cannot wrap.
    if (text_.size() - pos_ < 4) Fail("four hex digits expected after \\u");
    int value = 0;
    for (int i = 0; i < 4; ++i) {
      const char c = text_[pos_++];
      int digit = -1;
      if (c >= '0' && c <= '9') digit = c - '0';
      else if (c >= 'a' && c <= 'f') digit = c - 'a' + 10;
      else if (c >= 'A' && c <= 'F') digit = c - 'A' + 10;
      if (digit < 0) Fail("four hex digits expected after \\u");
      // For "00e9" value goes 0, 0, 14, then 14 * 16 + 9 = 233.
      value = value * 16 + digit;
    }
    return value;
  }

  // Expects pos_ on the opening quote, returns the text with its escapes decoded and leaves pos_
  // past the closing quote.
  std::string String() {
    ++pos_;  // the opening quote
    std::string out;
    for (;;) {
      if (pos_ >= text_.size()) Fail("the string is not closed");
      // Unsigned, because where char is signed the bytes of a UTF-8 sequence would be negative and
      // fail the control character test below.
      const auto c = static_cast<uint8_t>(text_[pos_]);
      if (c == '"') {
        ++pos_;
        return out;
      }
      if (c < 0x20) Fail("a control character inside a string (write it as \\u00XX)");
      if (c != '\\') {
        const std::size_t from = pos_;
        // NextCodePoint moves pos_ over one whole character, whose bytes are then copied
        // unchanged.
        if (!NextCodePoint(text_, pos_)) Fail("not valid UTF-8 inside a string");
        out.append(text_.substr(from, pos_ - from));
        continue;
      }
      ++pos_;
      if (pos_ >= text_.size()) Fail("the string is not closed");
      const char e = text_[pos_++];
      switch (e) {
        case '"': out.push_back('"'); break;
        case '\\': out.push_back('\\'); break;
        case '/': out.push_back('/'); break;
        case 'b': out.push_back('\b'); break;
        case 'f': out.push_back('\f'); break;
        case 'n': out.push_back('\n'); break;
        case 'r': out.push_back('\r'); break;
        case 't': out.push_back('\t'); break;
        case 'u': {
          char32_t code = static_cast<char32_t>(Hex4());
          if (code >= 0xD800 && code <= 0xDBFF) {
            if (!Take("\\u")) Fail("a high surrogate without its low surrogate");
            const auto low = static_cast<char32_t>(Hex4());
            if (low < 0xDC00 || low > 0xDFFF) Fail("a high surrogate without its low surrogate");
            code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
          } else if (code >= 0xDC00 && code <= 0xDFFF) {
            Fail("a low surrogate without its high surrogate");
          }
          AppendUtf8(out, code);
          break;
        }
        default:
          Fail("unknown escape in a string");
      }
    }
  }

  // A view, not a copy: the caller's text must last as long as the parse.
  std::string_view text_;
  std::size_t pos_ = 0;
  std::size_t line_ = 1;
};

}  // namespace

// The names carry their article so that they can stand in a sentence. The return after the switch
// is reached only by a value outside the enum.
const char* JsonValue::KindName() const {
  switch (kind) {
    case Kind::kNull: return "null";
    case Kind::kBool: return "a boolean";
    case Kind::kNumber: return "a number";
    case Kind::kString: return "a string";
    case Kind::kArray: return "an array";
    case Kind::kObject: return "an object";
  }
  return "a value";
}

JsonValue ParseJson(std::string_view text) { return Parser(text).Document(); }

}  // namespace tools
