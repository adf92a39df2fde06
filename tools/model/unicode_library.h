#pragma once
// What verbtool takes from ICU: collators, case and letter properties, the
// canonical decomposition and the Latin-ASCII transliteration.  ICU lives in
// verbtool's module (tools/libraries/), loaded by the commands that use it
// (--collate, the HTML index, import --map-text): only plain C types cross.
#include <cstddef>
#include <cstdint>

#include "tools/model/private_module.h"

namespace tools {

// The module's file name and the symbol of its table.
inline constexpr const char* kLibrariesModule = "verbtool-icu-xml.so";
inline constexpr const char* kUnicodeLibrarySymbol = "verbtool_unicode_library_v1";

struct UnicodeLibrary {
  ModuleTableHead head;
  // A collator of the language a BCP 47 tag names, weighing the letters
  // alone where `primary`; nullptr where the tag is not well formed, names a
  // language ICU does not know or a collation the language has not.
  void* (*open_collator)(const char* tag, std::size_t tag_size, bool primary) noexcept;
  void (*close_collator)(void* collator) noexcept;
  // The collator's sort key of `text`, with its terminating 0: its size,
  // which is more than `capacity` where the key did not fit; 0 on failure.
  std::int32_t (*sort_key)(const void* collator, const char32_t* text, std::size_t length, std::uint8_t* key,
                           std::int32_t capacity) noexcept;
  char32_t (*to_upper)(char32_t c) noexcept;
  char32_t (*to_lower)(char32_t c) noexcept;
  bool (*is_alphabetic)(char32_t c) noexcept;
  // The first character of the canonical decomposition of `c`; 0 where `c`
  // has none.
  char32_t (*decomposed_base)(char32_t c) noexcept;
  // ICU's "Any-Latin; Latin-ASCII"; nullptr where ICU lacks the rule.
  void* (*open_to_ascii)() noexcept;
  void (*close_to_ascii)(void* transliterator) noexcept;
  // `c` transliterated, in UTF-8: its size, which is more than `capacity`
  // where it did not fit; 0 on failure.
  std::size_t (*to_ascii)(void* transliterator, char32_t c, char* out, std::size_t capacity) noexcept;
};

// The module's table; the module is loaded once, later calls find it.  Throws ToolError when the
// module is missing or is not of this build.
const UnicodeLibrary& LoadUnicodeLibrary();

}  // namespace tools
