/*
 * Gets the workbook table, cast only after LoadModuleTable has matched its size.
 */
#include "tools/model/xlsx_library.h"

namespace tools {

const XlsxLibrary& LoadXlsxLibrary() {
  return *static_cast<const XlsxLibrary*>(LoadModuleTable(kXlsxModule, kXlsxLibrarySymbol, sizeof(XlsxLibrary)));
}

}  // namespace tools
