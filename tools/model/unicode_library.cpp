/*
 * Gets the ICU table, whose cast rests on the size check in LoadModuleTable.
 */
#include "tools/model/unicode_library.h"

#include "tools/model/private_module.h"

namespace tools {

const UnicodeLibrary& LoadUnicodeLibrary() {
  return *static_cast<const UnicodeLibrary*>(LoadModuleTable(kLibrariesModule, kUnicodeLibrarySymbol, sizeof(UnicodeLibrary)));
}

}  // namespace tools
