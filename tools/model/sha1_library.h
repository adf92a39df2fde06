#pragma once
// What the entry guids take from nettle (SHA-1), reached through verbtool's
// module verbtool-sha1.so (tools/libraries/) so that only the commands that
// make guids load it: nettle's start-up (its choice of the CPU's own SHA
// instructions) costs as much as the rest of a run that reads nothing.
#include <nettle/sha1.h>

#include "tools/model/private_module.h"

namespace tools {

inline constexpr const char* kSha1Module = "verbtool-sha1.so";
inline constexpr const char* kSha1LibrarySymbol = "verbtool_sha1_library_v1";

struct Sha1Library {
  ModuleTableHead head;
  decltype(&nettle_sha1_init) init;
  decltype(&nettle_sha1_update) update;
  decltype(&nettle_sha1_digest) digest;
};

// The module's table; the module is loaded once, later calls find it.
// Throws ToolError when the module is missing or is not of this build.
const Sha1Library& LoadSha1Library();

}  // namespace tools
