#pragma once
// A program running on a pseudo-terminal of its own, as a terminal emulator
// would start it: the test reads what it writes to the terminal and types
// keys at it.
#include <sys/types.h>
#include <termios.h>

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
    // Run the program as a shell runs a job: a process of the terminal's
    // session stays its parent and the program gets a foreground process
    // group of its own, so that a stop really stops it (the kernel drops
    // the stop of a group that no parent in the session could continue).
    bool as_job = false;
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
  // Gives the terminal a new size; the kernel tells the program's
  // foreground group with SIGWINCH.
  void Resize(unsigned short rows, unsigned short columns);

  // The exit status as a shell reports it (128 + N after signal N) once the
  // program has ended, or nothing when it has not ended within `wait`.
  std::optional<int> WaitForExit(std::chrono::milliseconds wait);
  pid_t pid() const { return pid_; }
  // The terminal's foreground process group (the program's, when it runs as
  // a job), or -1.
  pid_t ForegroundGroup() const;
  // The terminal mode that the program's side has now.
  bool Mode(struct termios& mode) const;
  // Path of the program's side of the terminal (to write as another program
  // on the same terminal would).
  std::string TerminalName() const;

 private:
  pid_t pid_ = -1;
  int master_ = -1;
  std::optional<int> status_;
};

}  // namespace host
