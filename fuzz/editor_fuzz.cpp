// Runs the editor, headless, on fuzzed data files and a fuzzed key stream,
// optionally with one host file call failing.  Input layout:
//   2 bytes  verb list length (little-endian, taken modulo kMaxVerbList + 1)
//   2 bytes  notes length (likewise, modulo kMaxNotes + 1)
//   1 byte   file call to fail (0 to 6, see FileOp; anything else: none)
//   1 byte   which call of that kind fails (1 to 256)
//   1 byte   the error (index into kErrors)
//   then the verb list bytes (note lengths taken modulo 1000), the notes
//   bytes, and key pairs: a first byte 0 is an extended key with the second
//   as scan code, any other an ordinary key (character, scan code).
// The run ends when the editor quits, stops with the error stop, or waits
// for a key after the script is used up.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "console/error_report.h"
#include "console/error_stop.h"
#include "console/headless_host.h"
#include "console/host_files.h"
#include "console/pc.h"
#include "editor/editor.h"
#include "editor/exit_pass.h"
#include "editor/verb_record.h"

namespace {

constexpr std::size_t kMaxVerbList = 8 * 96 + 95;
constexpr std::size_t kMaxNotes = 600;
constexpr std::size_t kMaxKeys = 160;
constexpr int kErrors[] = {ENOSPC, EIO, EACCES, EROFS, console::kShortWrite, ENOENT, EMFILE, ENXIO};

// One folder for the process, on a memory file system where there is one
// (the exit pass syncs its files), removed when the process ends.
class FuzzFolder {
 public:
  FuzzFolder() {
    const char* base = std::filesystem::is_directory("/dev/shm") ? "/dev/shm" : "/tmp";
    std::string pattern = std::string(base) + "/verbed-fuzz-XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) std::abort();
    path_ = pattern;
  }
  ~FuzzFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  FuzzFolder(const FuzzFolder&) = delete;
  FuzzFolder& operator=(const FuzzFolder&) = delete;

  const std::string& path() const { return path_; }

  // Both data files with these bytes, and nothing else in the folder.
  void Lay(const uint8_t* verbs, std::size_t verbs_size, const uint8_t* notes, std::size_t notes_size) const {
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator(path_, ignored))
      std::filesystem::remove_all(entry.path(), ignored);
    Write(editor::kVerbListFile, verbs, verbs_size);
    Write(editor::kNotesFile, notes, notes_size);
  }

 private:
  void Write(const char* name, const uint8_t* bytes, std::size_t size) const {
    std::ofstream out(path_ + "/" + name, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes), static_cast<std::streamsize>(size));
  }

  std::string path_;
};

uint16_t Little16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  static const FuzzFolder folder;
  constexpr std::size_t kHeader = 7;
  if (size < kHeader) return 0;
  std::size_t verbs_size = Little16(data) % (kMaxVerbList + 1);
  std::size_t notes_size = Little16(data + 2) % (kMaxNotes + 1);
  const uint8_t fault_op = data[4];
  const int fault_nth = data[5] + 1;
  const int fault_error = kErrors[data[6] % (sizeof kErrors / sizeof kErrors[0])];
  data += kHeader;
  size -= kHeader;
  verbs_size = std::min(verbs_size, size);
  const uint8_t* verbs = data;
  data += verbs_size;
  size -= verbs_size;
  notes_size = std::min(notes_size, size);
  const uint8_t* notes = data;
  data += notes_size;
  size -= notes_size;
  // Windows of up to 32767 bytes fill the screen hundreds of times at each
  // repaint, which would make every run slow; the bad data tests cover
  // them.  Here a note length beyond 999 either way is taken modulo 1000.
  std::vector<uint8_t> list(verbs, verbs + verbs_size);
  for (std::size_t at = 0; at + editor::VerbRecord::kSize <= list.size(); at += editor::VerbRecord::kSize) {
    auto length = static_cast<int16_t>(Little16(&list[at + 30]));
    length = static_cast<int16_t>(length % 1000);
    list[at + 30] = static_cast<uint8_t>(static_cast<uint16_t>(length) & 0xFF);
    list[at + 31] = static_cast<uint8_t>(static_cast<uint16_t>(length) >> 8);
  }
  folder.Lay(list.data(), list.size(), notes, notes_size);

  console::HeadlessHost host;
  for (std::size_t i = 0; i + 1 < size && i / 2 < kMaxKeys; i += 2) {
    if (data[i] == 0) host.Add(console::ExtendedKey(data[i + 1]));
    else host.Add(console::CharKey(data[i], data[i + 1]));
  }
  console::Pc pc(host, folder.path());
  if (fault_op < static_cast<uint8_t>(console::FileOp::kCount))
    pc.host_files().InjectFault(static_cast<console::FileOp>(fault_op), fault_nth, fault_error);
  try {
    editor::Editor editor(pc);
    editor.RunEditor();
    pc.screen().ClearScreen();
    pc.EndProgram();
  } catch (const console::ErrorStop& stop) {
    console::ShowErrorStop(pc, stop);
  } catch (const console::ScriptEnded&) {
    // Still waiting for a key: as far as this input goes.
  }
  return 0;
}
