#pragma once
// The error stop: every unexpected failure of a console, file or memory
// service ends the program through this one exception, caught once in main.
#include <cstdint>
#include <stdexcept>
#include <string>

namespace console {

// Stable code of the call site that stopped, shown as "SSSS:OOOO".
struct Location {
  uint16_t segment;
  uint16_t offset;
};

class ErrorStop : public std::runtime_error {
 public:
  ErrorStop(std::string message, Location where);
  const std::string& message() const { return message_; }
  Location where() const { return where_; }
  // "<message> in module TORMALIX at address SSSS:OOOO"
  std::string ReportLine() const;

 private:
  std::string message_;
  Location where_;
};

namespace messages {
inline constexpr const char* kBadRecordNumber = "Bad record number";
inline constexpr const char* kPathNotFound = "Path not found";
inline constexpr const char* kTooManyFiles = "Too many files";
inline constexpr const char* kFileAccess = "Path/File access error";
inline constexpr const char* kDiskFull = "Disk full";
inline constexpr const char* kPermissionDenied = "Permission denied";
inline constexpr const char* kDiskNotReady = "Disk not ready";
inline constexpr const char* kDiskMedia = "Disk-media error";
inline constexpr const char* kDeviceIo = "Device I/O error";
inline constexpr const char* kIllegalFunctionCall = "Illegal function call";
inline constexpr const char* kSubscriptOutOfRange = "Subscript out of range";
inline constexpr const char* kOutOfMemory = "Out of memory";
inline constexpr const char* kBadFileNumber = "Bad file number";
}  // namespace messages

// The message for a failed host file operation (errno value).  `opening`
// tells a failed open from a failed transfer.
const char* MessageForError(int error, bool opening);

// Throws the error stop for a host errno.
[[noreturn]] void StopForError(int error, bool opening, Location where);

}  // namespace console
