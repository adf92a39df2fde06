#include "console/error_stop.h"

#include <cerrno>
#include <cstdio>

namespace console {

ErrorStop::ErrorStop(std::string message, Location where)
    : std::runtime_error(message), message_(std::move(message)), where_(where) {}

std::string ErrorStop::ReportLine() const {
  char code[16];
  std::snprintf(code, sizeof code, "%04X:%04X", where_.segment, where_.offset);
  return message_ + " in " + "module " + "TORMALIX" + " at address " + code;
}

const char* MessageForError(int error, bool opening) {
  switch (error) {
    case ENOENT:
    case ENOTDIR:
      return opening ? messages::kPathNotFound : messages::kFileAccess;
    case EMFILE:
    case ENFILE:
      return messages::kTooManyFiles;
    // Another program shares or locks the file, or the disk is
    // write-protected.  A refusal by ordinary permissions (EACCES, EPERM, a
    // transfer that the open mode does not allow) is an access error.
    case EROFS:
    case EWOULDBLOCK:
    case ETXTBSY:
      return messages::kPermissionDenied;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return messages::kDiskFull;
    case ENXIO:
    case ENODEV:
    case ENOMEDIUM:
      return messages::kDiskNotReady;
    case EMEDIUMTYPE:
      return messages::kDiskMedia;
    case EIO:
      return messages::kDeviceIo;
    case ENOMEM:
      return messages::kOutOfMemory;
    default:
      return messages::kFileAccess;
  }
}

void StopForError(int error, bool opening, Location where) {
  throw ErrorStop(MessageForError(error, opening), where);
}

}  // namespace console
