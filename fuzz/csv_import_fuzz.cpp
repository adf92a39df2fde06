// `verbtool import` of a CSV file: the input is the file.  The properties
// are those of fuzz/import_properties.h.  Inputs that import does not read
// as CSV (no header row first) are left to the other import targets.
// Until verbtool's table of formats offers csv, the reader and writer are
// checked on their own.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz/import_properties.h"
#include "tools/csv_format.h"
#include "tools/export_formats.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const tools::ExportFormat* csv = tools::FindExportFormat("csv");
  if (csv != nullptr && csv->read != nullptr) return fuzzing::CheckImport(input, "csv") ? 0 : -1;
  if (!tools::LooksLikeCsv(input)) return -1;
  fuzzing::CheckReaderAndWriter(input, &tools::ReadCsv, &tools::WriteCsv);
  return 0;
}
