#pragma once
// Counts the write(2) calls made on one file descriptor by anything in this
// test program (ncurses included): the program defines write() itself,
// counts, and passes the call on to the system.
namespace host {

class WriteCounter {
 public:
  // Counts the writes on `fd` from now on; one counter at a time.
  explicit WriteCounter(int fd);
  ~WriteCounter();
  WriteCounter(const WriteCounter&) = delete;
  WriteCounter& operator=(const WriteCounter&) = delete;

  // Writes since the last call.
  int Take();
};

}  // namespace host
