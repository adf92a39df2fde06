// `verbtool import` of a JSON file: the input is the file, named "in.json".
// The properties are those of fuzz/import_properties.h.  Inputs that import
// does not read as JSON (the first character opens no object or array) are
// left to the other import targets.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz/import_properties.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  return fuzzing::CheckImport(input, "json") ? 0 : -1;
}
