/*
 * Gets the SHA-1 table; LoadModuleTable checks its size before the cast.
 */
#include "tools/model/sha1_library.h"

namespace tools {

const Sha1Library& LoadSha1Library() {
  return *static_cast<const Sha1Library*>(LoadModuleTable(kSha1Module, kSha1LibrarySymbol, sizeof(Sha1Library)));
}

}  // namespace tools
