// What a confirmed save costs now that it reaches the disk before the
// prompt returns: the note written and synced, then the record, synced;
// next to the same writes left in the page cache.
//
// The files live in VERBED_BENCH_DIR when it is set, else in a folder made
// in the current one (the build folder, usually a real disk; a tmpfs syncs
// for free and shows nothing).
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "console/file_channels.h"
#include "console/host_files.h"
#include "editor/data_files.h"
#include "editor/verb_record.h"

namespace {

// A dictionary of 1000 entries and a notes file of 64 KiB in a fresh folder,
// removed again at the end.
class BenchFolder {
 public:
  BenchFolder() {
    const char* base = std::getenv("VERBED_BENCH_DIR");
    std::string pattern = (std::filesystem::path(base != nullptr ? base : ".") / "save-bench-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
      std::perror("mkdtemp");
      std::exit(1);
    }
    path_ = pattern;
    std::string list;
    for (int i = 0; i < 1000; ++i) {
      editor::VerbRecord r;
      r.SetVerb("verb" + std::to_string(i));
      r.SetDefinition("definition " + std::to_string(i));
      const auto bytes = r.Encode();
      list.append(bytes.begin(), bytes.end());
    }
    Write(editor::kVerbListFile, list);
    Write(editor::kNotesFile, std::string(64 * 1024, 'n'));
  }
  ~BenchFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  BenchFolder(const BenchFolder&) = delete;
  BenchFolder& operator=(const BenchFolder&) = delete;
  const std::string& path() const { return path_; }

 private:
  void Write(const std::string& name, const std::string& bytes) const {
    std::ofstream out(path_ + "/" + name, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
  std::string path_;
};

// The editor's data files opened as the editor opens them.
struct OpenFiles {
  explicit OpenFiles(const std::string& folder) : host(folder), channels(host), files(channels) {
    files.OpenVerbList();
    files.OpenNotes();
  }
  console::HostFiles host;
  console::FileChannels channels;
  editor::DataFiles files;
};

const std::string kNote = "geht, ging, ist gegangen (mit sein)";

// Saves of an entry that changed only its record: one write, one sync.
void BM_SaveRecord(benchmark::State& state) {
  const BenchFolder folder;
  OpenFiles open(folder.path());
  editor::VerbRecord record;
  open.files.ReadEntry(500, record);
  for (auto _ : state) {
    record.Flags = static_cast<int16_t>(record.Flags ^ 1);
    open.files.SaveEntry(500, record, nullptr);
  }
  state.SetItemsProcessed(state.iterations());
  state.SetLabel(folder.path());
}
BENCHMARK(BM_SaveRecord)->Unit(benchmark::kMicrosecond)->UseRealTime();

// A new note's place at the end of the notes file, set in `record`; false
// (and the benchmark stopped) once no place is left.
bool PlaceNote(benchmark::State& state, OpenFiles& open, editor::VerbRecord& record) {
  int32_t start = 0;
  if (!open.files.PlaceNewNote(kNote.size(), start)) {
    state.SkipWithError("notes file full");
    return false;
  }
  record.NoteStart = start;
  record.NoteLength = static_cast<int16_t>(kNote.size());
  return true;
}

// Saves of an entry with a newly typed note: the note appended and synced,
// then the record, synced.
void BM_SaveNewNote(benchmark::State& state) {
  const BenchFolder folder;
  OpenFiles open(folder.path());
  editor::VerbRecord record;
  open.files.ReadEntry(500, record);
  for (auto _ : state) {
    if (!PlaceNote(state, open, record)) break;
    open.files.SaveEntry(500, record, &kNote);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SaveNewNote)->Unit(benchmark::kMicrosecond)->UseRealTime();

// The same two writes without the syncs, as a save cost before: the
// difference to BM_SaveNewNote is the price of durability.
void BM_SaveNewNoteUnsynced(benchmark::State& state) {
  const BenchFolder folder;
  OpenFiles open(folder.path());
  editor::VerbRecord record;
  open.files.ReadEntry(500, record);
  for (auto _ : state) {
    if (!PlaceNote(state, open, record)) break;
    open.files.StoreNote(record, kNote);
    open.files.WriteEntry(500, record);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SaveNewNoteUnsynced)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
