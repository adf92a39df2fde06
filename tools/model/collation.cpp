/*
 * Turns data-file bytes into glyphs, asks ICU for sort keys and derives orderings from them.
 * Create must succeed first, as it opens the two collators that the key-based methods share.
 * SortKey feeds Ranking, which yields positions, and Order copies the records by those positions
 * into a new list. Initial uses the letters-only collator instead, to choose a heading for a text.
 */
#include "tools/model/collation.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <numeric>
#include <string>
#include <vector>

#include "tools/model/quote_input.h"
#include "tools/model/reader_text.h"
#include "tools/model/unicode_library.h"

namespace tools {
namespace {

// ICU's collator, given back to the module that made it.
struct CollatorClose {
  // Kept in the deleter because a collator must be closed by the library that opened it.
  const UnicodeLibrary* library;
  void operator()(void* collator) const { library->close_collator(collator); }
};
using CollatorHandle = std::unique_ptr<void, CollatorClose>;

// The key of `text` (glyphs), without its terminating 0; empty on failure.
std::string KeyOf(const UnicodeLibrary& library, const void* collator, const std::u32string& text) {
  std::string key(64, '\0');
  for (;;) {
    // The returned size counts the terminating 0 and may exceed the buffer. A key needing 90 bytes
    // does not fit the first 64, so the buffer grows to 90 and the second call fills it, leaving
    // 89 bytes once the 0 is cut.
    const int32_t size = library.sort_key(collator, text.data(), text.size(), reinterpret_cast<uint8_t*>(key.data()),
                                          static_cast<int32_t>(key.size()));
    if (size <= 0) return {};
    if (static_cast<std::size_t>(size) <= key.size()) {
      key.resize(static_cast<std::size_t>(size) - 1);
      return key;
    }
    key.resize(static_cast<std::size_t>(size));
  }
}

}  // namespace

struct Collation::Collator {
  const UnicodeLibrary& library;
  CollatorHandle full;
  CollatorHandle primary;  // the same, weighing the letters alone
};

Collation::Collation(std::unique_ptr<Collator> collator) : collator_(std::move(collator)) {}
Collation::~Collation() = default;

std::unique_ptr<Collation> Collation::Create(std::string_view tag, std::string& error) {
  // Set before anything is tried, so that both early returns below report it; success clears it at
  // the end.
  error = QuoteInput(std::string(tag)) + " is not a locale whose order is known (such as de or de-u-co-phonebk)";
  const UnicodeLibrary& library = LoadUnicodeLibrary();
  CollatorHandle full(library.open_collator(tag.data(), tag.size(), false), CollatorClose{&library});
  if (!full) return nullptr;
  CollatorHandle primary(library.open_collator(tag.data(), tag.size(), true), CollatorClose{&library});
  if (!primary) return nullptr;
  error.clear();
  return std::unique_ptr<Collation>(
      new Collation(std::make_unique<Collator>(Collator{library, std::move(full), std::move(primary)})));
}

std::string Collation::SortKey(std::string_view bytes, const Cp437Codec& codec) const {
  std::u32string text;
  for (const char byte : ReaderBytes(bytes)) {
    const char32_t code_point = codec.CodePoint(static_cast<uint8_t>(byte));
    text += code_point == 0 ? U' ' : code_point;  // byte 0 shows as a blank
  }
  return KeyOf(collator_->library, collator_->full.get(), text);
}

std::vector<std::size_t> Collation::Ranking(EntrySpan records, const Cp437Codec& codec) const {
  // A deleted entry is filed under its verb without the mark, after a live
  // one of the same verb: the mark is no letter of any language.
  const auto verb_of = [](EntryView record) {
    std::string_view verb = record.Verb();
    if (record.IsDeleted()) verb.remove_prefix(1);
    return verb;
  };
  // Keys are made once for each record up front, because the sort compares a record many times and
  // each key costs a call into ICU.
  std::vector<std::string> keys;
  std::vector<bool> blank;
  keys.reserve(records.size());
  blank.reserve(records.size());
  for (const EntryView record : records) {
    keys.push_back(SortKey(verb_of(record), codec));
    blank.push_back(IsBlankField(verb_of(record)));
  }
  std::vector<std::size_t> picks(records.size());
  std::iota(picks.begin(), picks.end(), std::size_t{0});
  std::stable_sort(picks.begin(), picks.end(), [&](std::size_t a, std::size_t b) -> bool {
    // When just one of the two is blank, a goes first exactly when b is the blank one, which puts
    // blank verbs at the end.
    if (blank[a] != blank[b]) return blank[b];
    if (keys[a] != keys[b]) return keys[a] < keys[b];
    // Reached only with equal keys. Two live or two deleted entries compare false both ways, so
    // the stable sort leaves them in their incoming order.
    return !records[a].IsDeleted() && records[b].IsDeleted();
  });
  return picks;
}

std::string Collation::Initial(std::string_view bytes, const Cp437Codec& codec) const {
  const std::string_view shown = ReaderBytes(bytes);
  if (shown.empty()) return {};
  const char32_t first = codec.CodePoint(static_cast<uint8_t>(shown.front()));
  const UnicodeLibrary& library = collator_->library;
  const char32_t letter = library.to_upper(first == 0 ? U' ' : first);
  char32_t initial = letter;
  const char32_t base = library.decomposed_base(letter);
  // A base of 0 means the letter does not decompose, and the capital itself stays the heading.
  if (base != 0) {
    // Primary weights only: the base letter is the heading when the letter
    // weighs as it does, or as it followed by more (ä as ae).
    const std::string letter_key = KeyOf(library, collator_->primary.get(), std::u32string(1, letter));
    const std::string base_key = KeyOf(library, collator_->primary.get(), std::u32string(1, base));
    // An empty key means failure, and it would count as a prefix of every key, so it is ruled out
    // first.
    if (!base_key.empty() && letter_key.compare(0, base_key.size(), base_key) == 0) initial = base;
  }
  std::string out;
  AppendUtf8(out, initial);
  return out;
}

bool Collation::IsLetter(char32_t c) const { return collator_->library.is_alphabetic(c); }

char32_t Collation::Lower(char32_t c) const { return collator_->library.to_lower(c); }

EntryList Collation::Order(const EntryList& entries, const Cp437Codec& codec) const {
  const EntrySpan records = entries.records();
  std::string order;
  order.reserve(records.size() * EntryView::kSize + entries.tail().size());
  // Every position occurs once in the ranking, so the result has the same records and the same
  // size as the input.
  for (const std::size_t pick : Ranking(records, codec)) order += records[pick].Bytes();
  order += entries.tail();
  return EntryList(std::move(order));
}

}  // namespace tools
