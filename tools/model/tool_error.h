#pragma once
// A failure that ends one verbtool command: the message is shown after the
// program's name, and the command's exit status says what kind it was.
#include <stdexcept>
#include <string>

namespace tools {

// The name that messages start with.
inline constexpr const char* kProgram = "verbtool";

// Exit statuses of verbtool.
inline constexpr int kExitOk = 0;
inline constexpr int kExitFindings = 1;  // check found faults, or import input is wrong
inline constexpr int kExitTrouble = 2;   // usage error, or a file could not be read or written

class ToolError : public std::runtime_error {
 public:
  explicit ToolError(const std::string& message, int status = kExitTrouble)
      : std::runtime_error(message), status_(status) {}
  int status() const { return status_; }

 private:
  int status_;
};

}  // namespace tools
