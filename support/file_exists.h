#pragma once
// Whether a file of a given name is present, asked of the host's files.
#include <cstdint>
#include <string>

#include "console/host_files.h"

namespace support {

// -1 when `name` (1 to 64 characters; wildcards allowed, a folder part too)
// names at least one regular file, hidden and read-only ones included, else
// 0.  A directory does not count.  Every failure, a device error included,
// reads as absence: nothing is thrown, printed or stopped.
int16_t FileExists(console::HostFiles& files, const std::string& name);

}  // namespace support
