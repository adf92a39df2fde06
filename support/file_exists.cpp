#include "support/file_exists.h"

#include "support/dos_frame.h"

namespace support {

int16_t FileExists(console::HostFiles& files, const std::string& name) {
  int16_t result = 0;
  DosFrame frame;
  try {
    frame.Run(
        [&] {
          if (!frame.ConvertName(name)) return;
          // The host's search hands back how many regular files match, so it
          // needs no area to receive a directory entry.
          const int64_t found = frame.CallDos([&] { return files.CountMatches(frame.Name(), true); });
          result = found > 0 ? int16_t{-1} : int16_t{0};
        },
        [&] { result = 0; });
  } catch (...) {
    // Only setting up the steps can fail here, before any search.
    result = 0;
  }
  return result;
}

}  // namespace support
