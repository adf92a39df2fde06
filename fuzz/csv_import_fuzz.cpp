// `verbtool import` of a CSV file: the input is the file, named "in.csv",
// which import reads as CSV whatever it holds.  The properties are those of
// fuzz/import_properties.h.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz/import_properties.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  return fuzzing::CheckImport(input, "csv") ? 0 : -1;
}
