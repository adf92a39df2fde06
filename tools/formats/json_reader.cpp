#include "tools/formats/json_reader.h"

#include <cstdint>
#include <iterator>
#include <optional>
#include <nlohmann/json.hpp>

#include "tools/model/quote_input.h"

namespace tools {
namespace {

// Where the parser has read to.  nlohmann-json reports no positions to a
// SAX handler, so the iterator it reads through keeps count: the line of
// the last byte read and of the one before it (a number is known to end
// only when the byte after it has been read).
struct ReadPosition {
  std::size_t next_line = 1;
  std::size_t last_line = 1;
  std::size_t previous_line = 1;
  std::size_t consumed = 0;
  char last = '\0';
};

class CountingIterator {
 public:
  using iterator_category = std::forward_iterator_tag;
  using value_type = char;
  using difference_type = std::ptrdiff_t;
  using pointer = const char*;
  using reference = const char&;

  CountingIterator(const char* at, ReadPosition* position) : at_(at), position_(position) {}
  reference operator*() const { return *at_; }
  CountingIterator& operator++() {
    position_->previous_line = position_->last_line;
    position_->last_line = position_->next_line;
    position_->last = *at_;
    if (*at_ == '\n') ++position_->next_line;
    ++position_->consumed;
    ++at_;
    return *this;
  }
  CountingIterator operator++(int) {
    CountingIterator before = *this;
    ++*this;
    return before;
  }
  bool operator==(const CountingIterator& other) const { return at_ == other.at_; }
  bool operator!=(const CountingIterator& other) const { return at_ != other.at_; }

 private:
  const char* at_;
  ReadPosition* position_;
};

bool InNumber(char c) { return (c >= '0' && c <= '9') || c == '.' || c == 'e' || c == 'E' || c == '+' || c == '-'; }

class TreeBuilder : public nlohmann::json_sax<nlohmann::json> {
 public:
  TreeBuilder(const ReadPosition& position, std::size_t size) : position_(position), size_(size) {}

  bool null() override { return Leaf(JsonValue::Kind::kNull, position_.last_line); }
  bool boolean(bool value) override {
    JsonValue* leaf = Add(JsonValue::Kind::kBool, position_.last_line);
    leaf->boolean = value;
    return true;
  }
  bool number_integer(number_integer_t value) override { return Number(std::to_string(value)); }
  bool number_unsigned(number_unsigned_t value) override { return Number(std::to_string(value)); }
  bool number_float(number_float_t, const string_t& written) override { return Number(written); }
  bool string(string_t& value) override {
    Add(JsonValue::Kind::kString, position_.last_line)->text = std::move(value);
    return true;
  }
  bool binary(binary_t&) override { return Fail(position_.last_line, "binary data is not JSON text"); }
  bool start_object(std::size_t) override { return Open(JsonValue::Kind::kObject); }
  bool end_object() override { return Close(); }
  bool start_array(std::size_t) override { return Open(JsonValue::Kind::kArray); }
  bool end_array() override { return Close(); }
  bool key(string_t& name) override {
    JsonValue& object = *open_.back();
    for (const auto& member : object.members)
      if (member.name == name) return Fail(position_.last_line, "member " + QuoteInput(name) + " given twice");
    object.members.push_back({std::move(name), JsonValue{}});
    return true;
  }
  bool parse_error(std::size_t, const std::string& last_token, const nlohmann::detail::exception& error) override {
    // "[json.exception.parse_error.101] parse error at line 2, column 5: syntax
    // error while parsing value - ...; last read: '...'": the line comes from
    // our own count, the text read is shown the way every message shows input.
    std::string message = error.what();
    if (const std::size_t at = message.find(": "); at != std::string::npos) message.erase(0, at + 2);
    if (const std::size_t at = message.find("; last read: "); at != std::string::npos) {
      message.erase(at);
      if (!last_token.empty()) message += "; last read: " + QuoteInput(last_token);
    }
    // At the end of the text the fault lies after the last byte.
    return Fail(position_.consumed == size_ ? position_.next_line : position_.last_line, message);
  }

  JsonValue TakeRoot() { return std::move(root_); }
  const JsonError* error() const { return error_.has_value() ? &*error_ : nullptr; }

 private:
  bool Fail(std::size_t line, std::string message) {
    if (!error_) error_.emplace(line, message);
    return false;
  }

  // The new value's place: the root, the next item of an array, or the
  // member whose name came last.
  JsonValue* Add(JsonValue::Kind kind, std::size_t line) {
    JsonValue* slot = nullptr;
    if (open_.empty()) {
      slot = &root_;
    } else if (open_.back()->kind == JsonValue::Kind::kArray) {
      slot = &open_.back()->items.emplace_back();
    } else {
      slot = &open_.back()->members.back().value;
    }
    slot->kind = kind;
    slot->line = line;
    return slot;
  }
  bool Leaf(JsonValue::Kind kind, std::size_t line) {
    Add(kind, line);
    return true;
  }
  bool Number(std::string text) {
    const std::size_t line = InNumber(position_.last) ? position_.last_line : position_.previous_line;
    Add(JsonValue::Kind::kNumber, line)->text = std::move(text);
    return true;
  }
  bool Open(JsonValue::Kind kind) {
    if (open_.size() >= static_cast<std::size_t>(kMaxJsonDepth))
      return Fail(position_.last_line, "nested deeper than " + std::to_string(kMaxJsonDepth) + " levels");
    open_.push_back(Add(kind, position_.last_line));
    return true;
  }
  bool Close() {
    open_.pop_back();
    return true;
  }

  const ReadPosition& position_;
  const std::size_t size_;
  JsonValue root_;
  std::vector<JsonValue*> open_;  // the arrays and objects not yet closed; their storage is stable
  std::optional<JsonError> error_;
};

}  // namespace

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

JsonValue ParseJson(std::string_view text) {
  ReadPosition position;
  TreeBuilder builder(position, text.size());
  const CountingIterator first(text.data(), &position);
  const CountingIterator last(text.data() + text.size(), &position);
  const bool parsed = nlohmann::json::sax_parse(first, last, &builder);
  if (const JsonError* error = builder.error()) throw *error;
  if (!parsed) throw JsonError(position.last_line, "not one JSON value");
  return builder.TakeRoot();
}

}  // namespace tools
