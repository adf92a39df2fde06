#pragma once
// verbtool's own shared modules, which hold the large libraries that only
// some commands use (ICU, libxml2): loaded by those commands, so that every
// other run starts without mapping and relocating them.  A module is looked
// for only where this build put it: in the library folder it is installed
// to, reached from the running program's own file (/proc/self/exe), or
// beside that file in a build folder, and last at the installed folder's
// absolute path; never on a path from the environment or the working folder.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace tools {

// The places `file_name` is looked for, in order.
std::vector<std::string> ModuleCandidates(std::string_view file_name);

// How every table a module exports begins.
struct ModuleTableHead {
  const char* build;  // the version the module was built as
  std::size_t size;   // the size of the whole table there
};

// The table the module `file_name` exports as `symbol`, the module kept
// loaded for the rest of the process (later calls find it loaded).  Throws
// ToolError naming the places looked in when no module is found, the
// loader's reason when it cannot be loaded, and a module of another build
// (another version, or a table of another size than `size`).
const void* LoadModuleTable(std::string_view file_name, const char* symbol, std::size_t size);

}  // namespace tools
