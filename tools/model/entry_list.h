#pragma once
// The verb list as the file holds it: the records read in place, 96 bytes
// each, and whatever trails the last whole one.  Nothing is copied or
// allocated per entry, so that a query or an export over 32,767 entries
// costs little more than reading the file.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "editor/verb_record.h"

namespace tools {

// One record of the list, seen in place; good while its list lives.
class EntryView {
 public:
  static constexpr std::size_t kSize = editor::VerbRecord::kSize;
  // The fields in the order the record holds them, as VerbRecord lays
  // them out: verb, flags, note start, note length, definition.
  static constexpr std::size_t kFlagsAt = editor::VerbRecord::kVerbSize;
  static constexpr std::size_t kNoteStartAt = kFlagsAt + 2;
  static constexpr std::size_t kNoteLengthAt = kNoteStartAt + 4;
  static constexpr std::size_t kDefinitionAt = kNoteLengthAt + 2;
  static_assert(kDefinitionAt + editor::VerbRecord::kDefinitionSize == kSize);

  explicit EntryView(const char* bytes) : bytes_(bytes) {}

  std::string_view Verb() const { return {bytes_, editor::VerbRecord::kVerbSize}; }
  int16_t Flags() const { return static_cast<int16_t>(Get16(kFlagsAt)); }
  int32_t NoteStart() const {
    return static_cast<int32_t>(Get16(kNoteStartAt) | (static_cast<uint32_t>(Get16(kNoteStartAt + 2)) << 16));
  }
  int16_t NoteLength() const { return static_cast<int16_t>(Get16(kNoteLengthAt)); }
  std::string_view Definition() const { return {bytes_ + kDefinitionAt, editor::VerbRecord::kDefinitionSize}; }
  bool IsDeleted() const { return bytes_[0] == editor::VerbRecord::kDeletedMark; }
  // The record's 96 bytes.
  std::string_view Bytes() const { return {bytes_, kSize}; }
  // The record decoded, for the code that keeps or changes one.
  editor::VerbRecord Record() const;

 private:
  // Little-endian, whatever the machine.
  uint32_t Get16(std::size_t at) const {
    return static_cast<uint32_t>(static_cast<uint8_t>(bytes_[at])) |
           (static_cast<uint32_t>(static_cast<uint8_t>(bytes_[at + 1])) << 8);
  }

  const char* bytes_;
};

// Whole records back to back, seen in place: a block of the file as it is
// read, or all of it.
class EntrySpan {
 public:
  class Iterator {
   public:
    explicit Iterator(const char* at) : at_(at) {}
    EntryView operator*() const { return EntryView(at_); }
    Iterator& operator++() {
      at_ += EntryView::kSize;
      return *this;
    }
    bool operator==(const Iterator&) const = default;

   private:
    const char* at_;
  };

  EntrySpan() = default;
  // `records` holds whole records only.
  explicit EntrySpan(std::string_view records)
      : bytes_(records.data()), count_(records.size() / EntryView::kSize) {}

  std::size_t size() const { return count_; }
  bool empty() const { return count_ == 0; }
  EntryView operator[](std::size_t i) const { return EntryView(bytes_ + i * EntryView::kSize); }
  Iterator begin() const { return Iterator(bytes_); }
  Iterator end() const { return Iterator(bytes_ + count_ * EntryView::kSize); }
  std::string_view Bytes() const { return {bytes_, count_ * EntryView::kSize}; }

 private:
  const char* bytes_ = nullptr;
  std::size_t count_ = 0;
};

// A verb list held whole: its records and what trails the last of them.
class EntryList {
 public:
  EntryList() = default;
  // The bytes of a verb list file.
  explicit EntryList(std::string verb_list) : bytes_(std::move(verb_list)) {}
  // The records encoded as the file holds them, then `tail`.
  static EntryList FromRecords(const std::vector<editor::VerbRecord>& list, std::string_view tail = {});

  EntrySpan records() const { return EntrySpan(std::string_view(bytes_).substr(0, size() * EntryView::kSize)); }
  std::size_t size() const { return bytes_.size() / EntryView::kSize; }
  EntryView operator[](std::size_t i) const { return records()[i]; }
  // The bytes after the last whole record, fewer than 96.
  std::string_view tail() const { return std::string_view(bytes_).substr(size() * EntryView::kSize); }
  // Whole records added at the end (when there is no tail yet).
  void Append(EntrySpan more) { bytes_ += more.Bytes(); }
  // The bytes, for the code that rearranges them.
  std::string TakeBytes() && { return std::move(bytes_); }
  std::vector<editor::VerbRecord> Records() const;

 private:
  std::string bytes_;
};

}  // namespace tools
