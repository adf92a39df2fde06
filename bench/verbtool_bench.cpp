// verbtool in-process on a dictionary of 32767 entries with notes: find
// --text and the exports next to reading the two files (the ratio of the
// two is the figure to watch), compact of a shuffled list, and the export
// of notes files without line breaks (2, 8 and 20 MB: linear time shows as
// the same time per byte).  Files are made in a temporary folder.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <streambuf>
#include <string>
#include <vector>

#include "console/host_files.h"
#include "editor/verb_record.h"
#include "tools/model/data_folder.h"
#include "tools/verbtool.h"

namespace {

namespace fs = std::filesystem;

// Swallows the tool's output so that producing it is timed without a terminal or disk behind it.
// Both methods report success, since a short count or an end-of-file result would put the stream
// into a failed state and later output would be skipped.
class NullBuffer : public std::streambuf {
 protected:
  int overflow(int c) override { return c; }
  std::streamsize xsputn(const char*, std::streamsize n) override { return n; }
};

void WriteFile(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Each byte is picked with equal chance from 26 letters, four bytes above 127 and a blank, so a
// word may contain or end in blanks. There is no line break among them, which MakeFlatNotes relies
// on.
std::string Word(std::mt19937& random, std::size_t length) {
  static const std::string letters = "abcdefghijklmnopqrstuvwxyz\x84\x94\x81\xE1 ";
  std::uniform_int_distribution<std::size_t> pick(0, letters.size() - 1);
  std::string word;
  for (std::size_t i = 0; i < length; ++i) word.push_back(letters[pick(random)]);
  return word;
}

// 32767 entries in random order, notes of 20 to 200 bytes; one in eight
// shares an earlier window, one in eight overlaps one; `deleted` of them
// marked deleted.
void MakeDictionary(const fs::path& folder, unsigned seed, double deleted) {
  std::mt19937 random(seed);
  std::uniform_real_distribution<double> roll(0, 1);
  std::uniform_int_distribution<int> length(20, 200);
  std::string notes, list;
  std::vector<std::pair<int32_t, int16_t>> windows;
  for (int i = 0; i < 32767; ++i) {
    editor::VerbRecord r;
    std::string verb = Word(random, 4 + static_cast<std::size_t>(i % 12));
    // roll gives values from 0 up to but not including 1, so with `deleted` at 0 no entry is
    // marked.
    if (roll(random) < deleted) verb = "~" + verb;
    r.SetVerb(verb);
    r.SetDefinition(Word(random, 5 + static_cast<std::size_t>(i % 55)));
    r.Flags = static_cast<int16_t>(random() & 0x3FFF);
    const double kind = roll(random);
    // Below 0.125 the window is reused as it is; from there to 0.25 it moves on by half its
    // length. A window at 1001 of 100 bytes becomes 1051 to 1150, half of it shared. The first
    // entry finds no window and writes its own text.
    if (!windows.empty() && kind < 0.25) {
      auto [start, size] = windows[random() % windows.size()];
      if (kind >= 0.125) start += size / 2;
      r.NoteStart = start;
      r.NoteLength = size;
    } else {
      const std::string text = Word(random, static_cast<std::size_t>(length(random)));
      // Note positions count from 1: the first text, added to empty notes, starts at 1. The start
      // must be taken before the text is appended.
      r.NoteStart = static_cast<int32_t>(notes.size() + 1);
      r.NoteLength = static_cast<int16_t>(text.size());
      notes += text;
      // The line break lies outside the note, whose length is already set.
      if (roll(random) < 0.3) notes += '\n';
    }
    // Reused and shifted windows join the pool too, so sharing and overlapping can build on each
    // other.
    windows.emplace_back(r.NoteStart, r.NoteLength);
    const auto bytes = r.Encode();
    list.append(bytes.begin(), bytes.end());
  }
  notes += ' ';
  WriteFile(folder / editor::kVerbListFile, list);
  WriteFile(folder / editor::kNotesFile, notes);
}

void MakeFlatNotes(const fs::path& folder, std::size_t megabytes) {
  std::mt19937 random(static_cast<unsigned>(megabytes));
  // One random block of 64 KiB is repeated, which is quicker than drawing each byte; 2 MB takes 32
  // of them.
  const std::string block = Word(random, 1 << 16);
  std::string notes;
  notes.reserve(megabytes << 20);
  while (notes.size() < (megabytes << 20)) notes += block;
  std::string list;
  // Spreads 1000 notes evenly. For 2 MB the step is 2097, so the last note starts at 2094904 and
  // its 200 bytes end at 2095103, inside the file's 2097152.
  const std::size_t step = notes.size() / 1000;
  for (std::size_t i = 0; i < 1000; ++i) {
    editor::VerbRecord r;
    r.SetVerb("v" + std::to_string(i));
    r.NoteStart = static_cast<int32_t>(1 + i * step);
    r.NoteLength = 200;
    const auto bytes = r.Encode();
    list.append(bytes.begin(), bytes.end());
  }
  WriteFile(folder / editor::kVerbListFile, list);
  WriteFile(folder / editor::kNotesFile, notes);
}

// Owns one temporary tree for the whole run. The constructor fills every folder except Copy(),
// which BM_Compact makes for itself; the destructor removes the lot and ignores errors, as it must
// not throw.
class Folders {
 public:
  Folders() {
    std::string pattern = (fs::temp_directory_path() / "verbtool-bench-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) std::abort();
    root_ = pattern;
    fs::create_directory(Big());
    MakeDictionary(Big(), 32767, 0);
    fs::create_directory(Shuffled());
    MakeDictionary(Shuffled(), 7, 0.05);
    for (const std::size_t mb : {std::size_t{2}, std::size_t{8}, std::size_t{20}}) {
      fs::create_directory(Flat(mb));
      MakeFlatNotes(Flat(mb), mb);
    }
  }
  ~Folders() {
    std::error_code ignored;
    fs::remove_all(root_, ignored);
  }
  fs::path Big() const { return root_ / "big"; }
  fs::path Shuffled() const { return root_ / "shuffled"; }
  fs::path Copy() const { return root_ / "copy"; }
  fs::path Flat(std::size_t mb) const { return root_ / ("flat" + std::to_string(mb)); }

 private:
  fs::path root_;
};

// Built at the first call and then shared. The benchmarks call this before their timed loop, so
// the cost of making the files stays out of the figures.
const Folders& TheFolders() {
  static const Folders folders;
  return folders;
}

// Runs one command with a new tool, empty input and discarded output. A status of 0 or 1 passes;
// anything higher stops the benchmark with the tool's own error text.
void RunTool(benchmark::State& state, const std::vector<std::string>& args) {
  NullBuffer null;
  std::ostream out(&null);
  std::ostringstream err;
  std::istringstream in;
  tools::Verbtool tool;
  const int status = tool.Run(args, in, out, err);
  if (status > 1) state.SkipWithError(err.str().c_str());
}

// The baseline for find and export: both files read whole and nothing else. They are opened anew
// in each iteration, so opening counts as well.
void BM_ReadBothFiles(benchmark::State& state) {
  const std::string folder = TheFolders().Big().string();
  for (auto _ : state) {
    console::HostFiles files(folder);
    tools::DataFolder data(files, folder);
    std::string list = data.ReadWhole(editor::kVerbListFile);
    std::string notes = data.ReadWhole(editor::kNotesFile);
    benchmark::DoNotOptimize(list.data());
    benchmark::DoNotOptimize(notes.data());
  }
}
BENCHMARK(BM_ReadBothFiles)->Unit(benchmark::kMillisecond);

void BM_FindText(benchmark::State& state) {
  const std::string folder = TheFolders().Big().string();
  for (auto _ : state) RunTool(state, {"-C", folder, "find", "--text", "ab.*cd", "--format=tsv"});
}
BENCHMARK(BM_FindText)->Unit(benchmark::kMillisecond);

void BM_FindTextCaseless(benchmark::State& state) {
  const std::string folder = TheFolders().Big().string();
  for (auto _ : state) RunTool(state, {"-C", folder, "find", "-i", "--text", "\xC3\xA4\xC3\xB6", "--count"});
}
BENCHMARK(BM_FindTextCaseless)->Unit(benchmark::kMillisecond);

void BM_Export(benchmark::State& state, const char* format) {
  const std::string folder = TheFolders().Big().string();
  for (auto _ : state) RunTool(state, {"-C", folder, "export", std::string("--format=") + format});
}
BENCHMARK_CAPTURE(BM_Export, tsv, "tsv")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Export, json, "json")->Unit(benchmark::kMillisecond);

void BM_Compact(benchmark::State& state, bool notes) {
  const Folders& folders = TheFolders();
  for (auto _ : state) {
    state.PauseTiming();
    // Every iteration compacts a fresh copy, never the result of the one before. The old copy has
    // to go first, because fs::copy fails on files that already exist.
    fs::remove_all(folders.Copy());
    fs::copy(folders.Shuffled(), folders.Copy());
    state.ResumeTiming();
    std::vector<std::string> args = {"-C", folders.Copy().string(), "compact"};
    if (notes) args.emplace_back("--notes");
    RunTool(state, args);
  }
}
BENCHMARK_CAPTURE(BM_Compact, list, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Compact, list_and_notes, true)->Unit(benchmark::kMillisecond);

void BM_ExportFlatNotes(benchmark::State& state) {
  const auto mb = static_cast<std::size_t>(state.range(0));
  const std::string folder = TheFolders().Flat(mb).string();
  for (auto _ : state) RunTool(state, {"-C", folder, "export"});
  // Counts the notes file only, not the list, so the rate shows time per byte of notes: 8 gives
  // 8388608 bytes an iteration.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(mb << 20));
}
// Each size here needs its folder from the list in the Folders constructor.
BENCHMARK(BM_ExportFlatNotes)->Arg(2)->Arg(8)->Arg(20)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
