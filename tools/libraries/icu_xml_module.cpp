// verbtool-icu-xml.so: the module that holds ICU and libxml2 for verbtool.
// It exports its two tables and nothing else; no exception leaves it.
#include <unicode/coll.h>
#include <unicode/locid.h>
#include <unicode/normalizer2.h>
#include <unicode/strenum.h>
#include <unicode/translit.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <cstring>
#include <memory>
#include <string>

#include "tools/formats/xml_library.h"
#include "tools/model/unicode_library.h"

namespace {

// ICU accepts a well-formed tag for a language it does not know, so the code is looked up in ICU's
// own list, which ends with a null pointer. An empty language is refused.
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
  // The false asks for the values available, not just those in common use.
  std::unique_ptr<icu::StringEnumeration> values(
      icu::Collator::getKeywordValuesForLocale("collation", locale, false, status));
  if (U_FAILURE(status) || !values) return false;
  // A null ends the loop both at the end of the list and on an error; either way the collation
  // counts as unknown.
  while (const char* value = values->next(nullptr, status)) {
    if (U_FAILURE(status)) return false;
    if (collation == value) return true;
  }
  return false;
}

// Returns a collator the caller owns and must give to CloseCollator, or null when the tag is
// malformed, its language or collation is unknown, or ICU fails. The tag needs no terminator,
// since its size is passed.
void* OpenCollator(const char* tag, std::size_t tag_size, bool primary) noexcept {
  try {
    UErrorCode status = U_ZERO_ERROR;
    const icu::Locale locale =
        icu::Locale::forLanguageTag(icu::StringPiece(tag, static_cast<int32_t>(tag_size)), status);
    if (U_FAILURE(status) || locale.isBogus() || !KnownLanguage(locale.getLanguage())) return nullptr;
    std::string collation;
    {
      UErrorCode keyword_status = U_ZERO_ERROR;
      icu::StringByteSink<std::string> sink(&collation);
      locale.getKeywordValue("collation", sink, keyword_status);
      if (U_FAILURE(keyword_status)) return nullptr;
    }
    // A tag that names no collation leaves the string empty and gets the language's standard one.
    if (!collation.empty() && !KnownCollation(locale, collation)) return nullptr;
    std::unique_ptr<icu::Collator> collator(icu::Collator::createInstance(locale, status));
    if (U_FAILURE(status) || !collator) return nullptr;
    // At primary strength case is ignored, so "a" and "A" compare equal.
    if (primary) collator->setStrength(icu::Collator::PRIMARY);
    return collator.release();
  } catch (...) {
    return nullptr;
  }
}

void CloseCollator(void* collator) noexcept { delete static_cast<icu::Collator*>(collator); }

// Returns the size the whole key needs, its closing zero byte included, even when that exceeds
// `capacity`. The caller must compare the two before using the key; 0 means failure.
std::int32_t SortKey(const void* collator, const char32_t* text, std::size_t length, std::uint8_t* key,
                     std::int32_t capacity) noexcept {
  try {
    icu::UnicodeString unicode;
    // Appended one code point at a time because UnicodeString holds UTF-16: U+1F600 becomes two
    // units.
    for (std::size_t k = 0; k < length; ++k) unicode.append(static_cast<UChar32>(text[k]));
    return static_cast<const icu::Collator*>(collator)->getSortKey(unicode, key, capacity);
  } catch (...) {
    return 0;
  }
}

// These map one character to one character, without regard to language: ß stays ß, as its capital
// form "SS" would need two.
char32_t ToUpper(char32_t c) noexcept { return static_cast<char32_t>(u_toupper(static_cast<UChar32>(c))); }
char32_t ToLower(char32_t c) noexcept { return static_cast<char32_t>(u_tolower(static_cast<UChar32>(c))); }
bool IsAlphabetic(char32_t c) noexcept { return u_isalpha(static_cast<UChar32>(c)) != 0; }

// The first code point of the full canonical decomposition: é (U+00E9) splits into e and U+0301
// and gives e. A plain e has no decomposition and gives 0, as does a failure.
char32_t DecomposedBase(char32_t c) noexcept {
  try {
    UErrorCode status = U_ZERO_ERROR;
    // ICU owns this shared instance, so it must not be deleted.
    const icu::Normalizer2* nfd = icu::Normalizer2::getNFDInstance(status);
    icu::UnicodeString decomposed;
    if (U_FAILURE(status) || !nfd->getDecomposition(static_cast<UChar32>(c), decomposed) || decomposed.length() == 0)
      return 0;
    return static_cast<char32_t>(decomposed.char32At(0));
  } catch (...) {
    return 0;
  }
}

void* OpenToAscii() noexcept {
  try {
    UErrorCode status = U_ZERO_ERROR;
    // Two steps in order: other scripts are first written in Latin letters, then those are reduced
    // to ASCII. The caller owns the result and frees it with CloseToAscii.
    std::unique_ptr<icu::Transliterator> transliterator(
        icu::Transliterator::createInstance("Any-Latin; Latin-ASCII", UTRANS_FORWARD, status));
    return U_SUCCESS(status) ? transliterator.release() : nullptr;
  } catch (...) {
    return nullptr;
  }
}

void CloseToAscii(void* transliterator) noexcept { delete static_cast<icu::Transliterator*>(transliterator); }

// Returns the length of the result, which is copied to `out`, without a terminator, only if it
// fits. ß gives "ss" and 2; with a capacity of 1 it still returns 2 but `out` is untouched. An
// empty result and an exception both give 0.
std::size_t ToAscii(void* transliterator, char32_t c, char* out, std::size_t capacity) noexcept {
  try {
    icu::UnicodeString text(static_cast<UChar32>(c));
    static_cast<icu::Transliterator*>(transliterator)->transliterate(text);
    std::string utf8;
    text.toUTF8String(utf8);
    if (utf8.size() <= capacity && !utf8.empty()) std::memcpy(out, utf8.data(), utf8.size());
    return utf8.size();
  } catch (...) {
    return 0;
  }
}

// In libxml2 xmlFree is a variable holding a function pointer, not a function, so the table points
// to this wrapper, which reads it at the call.
void XmlFree(void* memory) { xmlFree(memory); }

}  // namespace

extern "C" {

// A const at namespace scope is otherwise private to its source file; declaring it extern first
// lets the loader find it by name.
__attribute__((visibility("default"))) extern const tools::UnicodeLibrary verbtool_unicode_library_v1;
// Filled by position, so the order must be that of the struct's fields. ToUpper and ToLower have
// the same type, and swapping them would still compile.
const tools::UnicodeLibrary verbtool_unicode_library_v1 = {
    {VERBED_VERSION, sizeof(tools::UnicodeLibrary)},
    OpenCollator,
    CloseCollator,
    SortKey,
    ToUpper,
    ToLower,
    IsAlphabetic,
    DecomposedBase,
    OpenToAscii,
    CloseToAscii,
    ToAscii,
};

// The name must stay the same as the string in kXmlLibrarySymbol, by which LoadXmlLibrary asks for
// it.
__attribute__((visibility("default"))) extern const tools::XmlLibrary verbtool_xml_library_v1;
const tools::XmlLibrary verbtool_xml_library_v1 = {
    {VERBED_VERSION, sizeof(tools::XmlLibrary)},
    xmlNewParserCtxt,
    xmlFreeParserCtxt,
    xmlCtxtReadMemory,
    xmlCtxtGetLastError,
    xmlFreeDoc,
    xmlDocGetRootElement,
    xmlGetProp,
    xmlHasProp,
    xmlGetLineNo,
    XmlFree,
};

}  // extern "C"
