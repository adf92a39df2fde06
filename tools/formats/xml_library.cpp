/*
 * Looks up the libxml2 table by its symbol name, passing the size this build expects.
 */
#include "tools/formats/xml_library.h"

#include "tools/model/private_module.h"
#include "tools/model/unicode_library.h"

namespace tools {

const XmlLibrary& LoadXmlLibrary() {
  return *static_cast<const XmlLibrary*>(LoadModuleTable(kLibrariesModule, kXmlLibrarySymbol, sizeof(XmlLibrary)));
}

}  // namespace tools
