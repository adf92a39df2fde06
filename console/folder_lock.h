#pragma once
// One writer per data folder.  The lock belongs to the folder itself (an
// exclusive flock on the folder's own descriptor), not to a data file: a
// rename that replaces either file never lets a second writer in.  The
// kernel drops the lock when its holder ends, however it ends, so a crash
// never leaves a stale lock behind.
#include <sys/types.h>

#include <string>

namespace console {

class HostFiles;

enum class FolderLockResult {
  kHeld,          // ours until `files` is destroyed
  kBusy,          // another program holds it
  kNotSupported,  // the file system cannot lock (some network mounts): go on unlocked
};

// Tries once, never waits.  The lock lasts as long as `files`.
FolderLockResult LockFolder(HostFiles& files);

// Process id of the program that holds the lock on the folder of `files`,
// when the system can tell (from /proc/locks); 0 when it cannot.
pid_t FolderLockHolder(const HostFiles& files);

// The same, read from a text in the format of /proc/locks (for tests).
pid_t FolderLockHolderIn(const std::string& locks, dev_t device, ino_t inode);

}  // namespace console
