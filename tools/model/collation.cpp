#include "tools/model/collation.h"

#include <unicode/coll.h>
#include <unicode/locid.h>
#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/strenum.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <cstring>
#include <numeric>
#include <vector>

#include "tools/model/quote_input.h"
#include "tools/model/reader_text.h"

namespace tools {
namespace {

bool KnownLanguage(const char* language) {
  if (language == nullptr || *language == '\0') return false;
  for (const char* const* known = icu::Locale::getISOLanguages(); *known != nullptr; ++known)
    if (std::strcmp(*known, language) == 0) return true;
  return false;
}

// The collation a tag asks for by -u-co- must be one of the language's:
// ICU would quietly take its standard one instead.
bool KnownCollation(const icu::Locale& locale, const std::string& collation) {
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::StringEnumeration> values(
      icu::Collator::getKeywordValuesForLocale("collation", locale, false, status));
  if (U_FAILURE(status) || !values) return false;
  while (const char* value = values->next(nullptr, status)) {
    if (U_FAILURE(status)) return false;
    if (collation == value) return true;
  }
  return false;
}

}  // namespace

struct Collation::Collator {
  std::unique_ptr<icu::Collator> icu;
  std::unique_ptr<icu::Collator> primary;  // the same, weighing the letters alone
};

Collation::Collation(std::unique_ptr<Collator> collator) : collator_(std::move(collator)) {}
Collation::~Collation() = default;

std::unique_ptr<Collation> Collation::Create(std::string_view tag, std::string& error) {
  error = QuoteInput(std::string(tag)) + " is not a locale whose order is known (such as de or de-u-co-phonebk)";
  UErrorCode status = U_ZERO_ERROR;
  const icu::Locale locale = icu::Locale::forLanguageTag(icu::StringPiece(tag.data(), static_cast<int32_t>(tag.size())), status);
  if (U_FAILURE(status) || locale.isBogus() || !KnownLanguage(locale.getLanguage())) return nullptr;
  std::string collation;
  {
    UErrorCode keyword_status = U_ZERO_ERROR;
    icu::StringByteSink<std::string> sink(&collation);
    locale.getKeywordValue("collation", sink, keyword_status);
    if (U_FAILURE(keyword_status)) return nullptr;
  }
  if (!collation.empty() && !KnownCollation(locale, collation)) return nullptr;
  std::unique_ptr<icu::Collator> collator(icu::Collator::createInstance(locale, status));
  if (U_FAILURE(status) || !collator) return nullptr;
  std::unique_ptr<icu::Collator> primary(collator->clone());
  if (!primary) return nullptr;
  primary->setStrength(icu::Collator::PRIMARY);
  error.clear();
  return std::unique_ptr<Collation>(
      new Collation(std::make_unique<Collator>(Collator{std::move(collator), std::move(primary)})));
}

std::string Collation::SortKey(std::string_view bytes, const Cp437Codec& codec) const {
  icu::UnicodeString text;
  for (const char byte : ReaderBytes(bytes)) {
    const char32_t code_point = codec.CodePoint(static_cast<uint8_t>(byte));
    text.append(static_cast<UChar32>(code_point == 0 ? U' ' : code_point));  // byte 0 shows as a blank
  }
  std::string key(64, '\0');
  for (;;) {
    const int32_t size = collator_->icu->getSortKey(text, reinterpret_cast<uint8_t*>(key.data()),
                                               static_cast<int32_t>(key.size()));
    if (size <= 0) return {};
    if (static_cast<std::size_t>(size) <= key.size()) {
      key.resize(static_cast<std::size_t>(size) - 1);  // without the terminating 0
      return key;
    }
    key.resize(static_cast<std::size_t>(size));
  }
}

std::vector<std::size_t> Collation::Ranking(EntrySpan records, const Cp437Codec& codec) const {
  // A deleted entry is filed under its verb without the mark, after a live
  // one of the same verb: the mark is no letter of any language.
  const auto verb_of = [](EntryView record) {
    std::string_view verb = record.Verb();
    if (record.IsDeleted()) verb.remove_prefix(1);
    return verb;
  };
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
    if (blank[a] != blank[b]) return blank[b];
    if (keys[a] != keys[b]) return keys[a] < keys[b];
    return !records[a].IsDeleted() && records[b].IsDeleted();
  });
  return picks;
}

std::string Collation::Initial(std::string_view bytes, const Cp437Codec& codec) const {
  const std::string_view shown = ReaderBytes(bytes);
  if (shown.empty()) return {};
  const char32_t first = codec.CodePoint(static_cast<uint8_t>(shown.front()));
  const UChar32 letter = u_toupper(static_cast<UChar32>(first == 0 ? U' ' : first));
  UChar32 initial = letter;
  UErrorCode status = U_ZERO_ERROR;
  const icu::Normalizer2* nfd = icu::Normalizer2::getNFDInstance(status);
  icu::UnicodeString decomposed;
  if (U_SUCCESS(status) && nfd->getDecomposition(letter, decomposed) && decomposed.length() > 0) {
    const UChar32 base = decomposed.char32At(0);
    // Primary weights only: the base letter is the heading when the letter
    // weighs as it does, or as it followed by more (ä as ae).
    {
      const icu::Collator* primary = collator_->primary.get();
      const auto key = [primary](UChar32 c) {
        std::string out(32, '\0');
        const int32_t size = primary->getSortKey(icu::UnicodeString(c), reinterpret_cast<uint8_t*>(out.data()),
                                                 static_cast<int32_t>(out.size()));
        out.resize(size > 0 && static_cast<std::size_t>(size) <= out.size() ? static_cast<std::size_t>(size) - 1 : 0);
        return out;
      };
      const std::string letter_key = key(letter), base_key = key(base);
      if (!base_key.empty() && letter_key.compare(0, base_key.size(), base_key) == 0) initial = base;
    }
  }
  std::string out;
  AppendUtf8(out, static_cast<char32_t>(initial));
  return out;
}

EntryList Collation::Order(const EntryList& entries, const Cp437Codec& codec) const {
  const EntrySpan records = entries.records();
  std::string order;
  order.reserve(records.size() * EntryView::kSize + entries.tail().size());
  for (const std::size_t pick : Ranking(records, codec)) order += records[pick].Bytes();
  order += entries.tail();
  return EntryList(std::move(order));
}

}  // namespace tools
