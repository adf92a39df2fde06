/*
 * Takes locks on the folders that hold the data and, when one is refused as busy, looks for the
 * process holding it. HostFiles does the locking; its errno results are sorted here into held,
 * busy and not supported. Only a busy folder ends the pass over the folders early. Its holder is
 * found by matching the folder's device and inode against the text of /proc/locks, with 0 for no
 * answer.
 */
#include "console/folder_lock.h"

#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "console/host_files.h"

namespace console {

FolderLockResult LockFolder(HostFiles& files) {
  const int rc = files.LockFolder();
  if (rc == 0) return FolderLockResult::kHeld;
  if (rc == -EWOULDBLOCK) return FolderLockResult::kBusy;
  return FolderLockResult::kNotSupported;
}

namespace {

// The folder part of a resolved name: "." for one without.
std::string FolderPart(const std::string& name) {
  const auto slash = name.rfind('/');
  // "/data/list" gives "/data"; "/list" gives "/", since cutting at position 0 would leave an
  // empty name.
  return slash == std::string::npos ? "." : slash == 0 ? "/" : name.substr(0, slash);
}

pid_t HolderOf(const struct stat& folder) {
  std::ifstream in("/proc/locks");
  if (!in) return 0;
  std::ostringstream text;
  text << in.rdbuf();
  return FolderLockHolderIn(text.str(), folder.st_dev, folder.st_ino);
}

}  // namespace

DataFoldersLock LockDataFolders(HostFiles& files, const std::vector<std::string>& names) {
  std::vector<std::string> folders = {"."};
  for (const std::string& name : names) {
    std::string target;
    // A name that cannot be resolved still has its own folder tried.
    if (files.ResolveLinks(name, target) < 0) target = name;
    folders.push_back(FolderPart(target));
  }
  DataFoldersLock lock;
  for (const std::string& folder : folders) {
    // A folder that is already ours (the same one by another name) counts
    // as held.
    const std::string inside = folder == "." ? "" : folder + "/.";
    const int rc = files.LockFolderOf(inside);
    if (rc == 0) continue;
    if (rc != -EWOULDBLOCK) {
      // Noted but not final: a later busy folder overrides it, while a later success does not
      // reset it.
      lock.result = FolderLockResult::kNotSupported;
      continue;
    }
    lock.result = FolderLockResult::kBusy;
    lock.busy_folder = folder;
    struct stat st {};
    if (files.FolderStatOf(inside, st) == 0) lock.holder = HolderOf(st);
    return lock;
  }
  return lock;
}

pid_t FolderLockHolderIn(const std::string& locks, dev_t device, ino_t inode) {
  // Lines read "1: FLOCK  ADVISORY  WRITE 4242 fd:01:123456 0 EOF"; the
  // device is major:minor in hex, the inode in decimal.  Lines of blocked
  // waiters carry a "->" and hold nothing.
  std::istringstream lines(locks);
  std::string line;
  while (std::getline(lines, line)) {
    std::istringstream fields(line);
    std::string id, kind, mode, access, pid, where;
    if (!(fields >> id)) continue;
    if (!(fields >> kind)) continue;
    if (kind == "->") continue;
    if (!(fields >> mode >> access >> pid >> where)) continue;
    if (kind != "FLOCK" || access != "WRITE") continue;
    unsigned major_no = 0, minor_no = 0;
    unsigned long long node = 0;
    char c1 = 0, c2 = 0;
    std::istringstream at(where);
    // fd:01:123456 yields major 253, minor 1 and node 123456; without the return to dec the inode
    // would be parsed as hex.
    if (!(at >> std::hex >> major_no >> c1 >> minor_no >> c2 >> std::dec >> node) || c1 != ':' || c2 != ':') continue;
    if (makedev(major_no, minor_no) != device || node != static_cast<unsigned long long>(inode)) continue;
    char* end = nullptr;
    const long value = std::strtol(pid.c_str(), &end, 10);
    // A pid that is zero, negative or not a number is skipped and the search goes on.
    if (end != pid.c_str() && *end == '\0' && value > 0) return static_cast<pid_t>(value);
  }
  return 0;
}

pid_t FolderLockHolder(const HostFiles& files) {
  struct stat st {};
  if (files.FolderStat(st) != 0) return 0;
  return HolderOf(st);
}

}  // namespace console
