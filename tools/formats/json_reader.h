#pragma once
// JSON text as a tree of values, each with the line it starts on, strings
// as UTF-8 (\u0000 included).  The parsing is nlohmann-json's (its SAX
// interface); this adds the lines, a depth limit and duplicate names.
#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tools {

struct JsonMember;

struct JsonValue {
  enum class Kind { kNull, kBool, kNumber, kString, kArray, kObject };
  Kind kind = Kind::kNull;
  std::size_t line = 0;
  bool boolean = false;
  std::string text;  // a number as written, or a string's UTF-8
  std::vector<JsonValue> items;
  std::vector<JsonMember> members;  // in file order

  const char* KindName() const;
};

struct JsonMember {
  std::string name;
  JsonValue value;
};

class JsonError : public std::runtime_error {
 public:
  JsonError(std::size_t line, const std::string& message) : std::runtime_error(message), line_(line) {}
  std::size_t line() const { return line_; }

 private:
  std::size_t line_;
};

// Throws JsonError for text that is not one JSON value, for a member name
// given twice, and for nesting deeper than kMaxJsonDepth.
JsonValue ParseJson(std::string_view text);
inline constexpr int kMaxJsonDepth = 64;

}  // namespace tools
