#pragma once
// A program running on a pseudo-terminal of its own, as a terminal emulator
// would start it: the test reads what it writes to the terminal and types
// keys at it.
#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace host {

class PtyProgram {
 public:
  struct Options {
    std::string program;                   // path of the executable
    std::string folder;                    // its working folder
    std::vector<std::string> environment;  // NAME=value, the whole environment
    unsigned short rows = 25;
    unsigned short columns = 80;
  };

  // Starts the program; throws std::runtime_error when it cannot.
  explicit PtyProgram(const Options& options);
  // A program still running is killed.
  ~PtyProgram();
  PtyProgram(const PtyProgram&) = delete;
  PtyProgram& operator=(const PtyProgram&) = delete;

  enum class ReadResult { kData, kNothing, kClosed };
  // Appends to `bytes` what the program wrote, waiting at most `wait` for
  // something to come; kClosed once the program's side of the terminal is
  // closed for good.
  ReadResult Read(std::chrono::milliseconds wait, std::string& bytes);
  void Write(std::string_view bytes);

  // The exit status as a shell reports it (128 + N after signal N) once the
  // program has ended, or nothing when it has not ended within `wait`.
  std::optional<int> WaitForExit(std::chrono::milliseconds wait);
  pid_t pid() const { return pid_; }

 private:
  pid_t pid_ = -1;
  int master_ = -1;
  std::optional<int> status_;
};

}  // namespace host
