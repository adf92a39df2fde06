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
// When `name` is a symbolic link, the file it points to is replaced (the new
// file is built beside that file) and the link stays as it is.
//
// When `backup` is not empty the previous version is kept under that name.
// An older backup is replaced only by a complete new one: a second link to
// the old file (or, where the file system cannot link, a copy of it) is made
// under a temporary name, synced and renamed over the backup, all before the
// new contents take the old ones' place.  When no backup can be made at all,
// `name` stays as it was.
//
// The previous backup is kept as a second name (`backup` + ".old") until
// the new contents have taken the old ones' place, so that a failure of
// that last step can bring it back.
//
// On any failure `name` (and the backup) are left as they were, the
// temporary files are removed and the error stop is thrown with the host
// error's message.  On success the new contents and both names are on disk.
void ReplaceFile(HostFiles& files, const std::string& name, const std::vector<uint8_t>& bytes,
                 const std::string& backup, Location where);

// What a replace cut short between the backup's rename and the last one
// leaves: `backup` a second name of the live file `name`, the previous
// backup under `backup` + ".old".  When `backup` is the live file (same
// device and inode) or missing, the previous backup takes its name back;
// when it is another file, the leftover goes.  A `backup` that is the live
// file with no previous one was none before, and goes.  Neither name is
// followed when it is a symbolic link.  0 when there was nothing to do or
// it was done and the folder synced, else -errno.
int SettleBackup(HostFiles& files, const std::string& name, const std::string& backup);

}  // namespace console
