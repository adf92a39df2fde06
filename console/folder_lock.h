#pragma once
// One writer per data folder.  The lock belongs to the folder itself (an
// exclusive flock on the folder's own descriptor), not to a data file: a
// rename that replaces either file never lets a second writer in.  The
// kernel drops the lock when its holder ends, however it ends, so a crash
// never leaves a stale lock behind.
#include <sys/types.h>

#include <string>
#include <vector>

namespace console {

class HostFiles;

enum class FolderLockResult {
  kHeld,          // ours until `files` is destroyed
  kBusy,          // another program holds it
  kNotSupported,  // the file system cannot lock (some network mounts): go on unlocked
};

// Tries once, never waits.  The lock lasts as long as `files`.
FolderLockResult LockFolder(HostFiles& files);

// What LockDataFolders found.
struct DataFoldersLock {
  FolderLockResult result = FolderLockResult::kHeld;
  // With kBusy: the folder another program holds, relative to the folder of
  // `files` ("." for that folder itself) or absolute, and that program's
  // process id when the system can tell (else 0).
  std::string busy_folder;
  pid_t holder = 0;
};

// The lock for a program that writes the data files `names` (relative to
// the folder of `files`): the folder itself and every folder that really
// holds one of the files, where its chain of symbolic links ends, so that a
// folder of links cannot get around the lock of the folder their files are
// in.  kHeld when every one is held, kBusy as soon as one is held by
// another program (those taken so far stay held with `files`), and
// kNotSupported when the file system cannot lock one (the others are held).
// A name whose links cannot be followed counts where it is; opening it
// fails later.
DataFoldersLock LockDataFolders(HostFiles& files, const std::vector<std::string>& names);

// Process id of the program that holds the lock on the folder of `files`,
// when the system can tell (from /proc/locks); 0 when it cannot.
pid_t FolderLockHolder(const HostFiles& files);

// The same, read from a text in the format of /proc/locks (for tests).
pid_t FolderLockHolderIn(const std::string& locks, dev_t device, ino_t inode);

}  // namespace console
