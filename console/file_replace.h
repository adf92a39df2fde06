#pragma once
// Replacing a file's contents without ever leaving it half-written: the new
// bytes go to a file beside it, are flushed to disk and renamed over it.
#include <cstdint>
#include <string>
#include <vector>

#include "console/error_stop.h"

namespace console {

class HostFiles;

// Writes `bytes` as the new contents of `name` with the old file's mode.
// When `backup` is not empty the previous version is kept under that name
// (replacing an older backup).  On any failure `name` is left as it was and
// the error stop is thrown with the host error's message.
void ReplaceFile(HostFiles& files, const std::string& name, const std::vector<uint8_t>& bytes,
                 const std::string& backup, Location where);

}  // namespace console
