#pragma once
// Giving an existing file a new length, asked of the host's files.
#include <cstdint>
#include <string>

#include "console/host_files.h"

namespace support {

// Cuts the file `name` (1 to 64 characters) to `length` bytes, or extends it
// with zero bytes up to that length.  A missing file is not created; a file
// that cannot be opened for writing or that no one may write (no write bit
// in its mode, whoever runs the program), a rejected name or a negative
// length leave everything as it is.  Failures go unnoticed: nothing is thrown,
// printed or stopped, and the file is closed again on every way out.
void SetFileLength(console::HostFiles& files, const std::string& name, int32_t& length);

}  // namespace support
