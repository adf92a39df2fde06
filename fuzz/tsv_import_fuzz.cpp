// `verbtool import` of a TSV file: the input is the file, named "in.tsv".
// The properties are those of fuzz/import_properties.h.  Inputs that import
// reads as another format (JSON, CSV: told apart by the text) are left to
// that format's target.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz/import_properties.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  return fuzzing::CheckImport(input, "tsv") ? 0 : -1;
}
