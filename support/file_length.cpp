#include "support/file_length.h"

#include <fcntl.h>

#include "support/dos_frame.h"

namespace support {

void SetFileLength(console::HostFiles& files, const std::string& name, int32_t& length) {
  const int32_t wanted = length;
  int fd = -1;
  DosFrame frame;
  const auto close_if_open = [&] {
    if (fd < 0) return;
    const int open_fd = fd;
    fd = -1;  // closed from here on, whatever the close reports
    frame.CallDos([&] { return files.Close(open_fd); });
  };
  try {
    frame.Run(
        [&] {
          if (!frame.ConvertName(name)) return;
          // No position before the start of a file.
          if (wanted < 0) return;
          // Read and write, and never O_CREAT: the file must be there already.
          const int64_t opened = frame.CallDos([&] { return files.Open(frame.Name(), O_RDWR); });
          if (opened < 0) return;
          fd = static_cast<int>(opened);
          // A file that no one may write is read-only whoever runs us: root
          // opens it all the same, so the mode bits decide, as the PC's
          // read-only attribute would.  Its length stays.
          const int64_t mode = frame.CallDos([&] { return files.Mode(fd); });
          if (mode < 0 || (mode & 0222) == 0) {
            close_if_open();
            return;
          }
          // Setting the end at the wanted position cuts off what lies behind
          // it or extends the file with zero bytes up to it.
          frame.CallDos([&] { return files.Truncate(fd, wanted); });
          close_if_open();
        },
        close_if_open);
  } catch (...) {
    // Only setting up the steps can fail here, before any file is opened.
  }
}

}  // namespace support
