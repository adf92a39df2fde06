// Verb lookup in process, against the size of the list: the search alone,
// without the pseudo-terminal and the repaint that hide it in the editor's
// figures.  Each list is a sorted dictionary of pseudo-verbs written to a
// real file and opened as the editor opens it.
//
//   Hit         a verb the probe sequence reaches (index built)
//   HitCold     the same before the first exact pass (probes read the file)
//   Last        the last entry: the probes never reach it, the exact pass
//               finds it (index built)
//   FirstLast   the last entry in a freshly opened list: the first exact
//               pass of a run, which builds the index
//   Miss        a verb in no entry: both passes fail and it is appended
//
// The files live in VERBED_BENCH_DIR when it is set, else in a folder made
// in the current one.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "console/file_channels.h"
#include "console/host_files.h"
#include "editor/data_files.h"
#include "editor/verb_lookup.h"
#include "editor/verb_record.h"

namespace {

// Unique pseudo-verbs of one to three syllables, sorted; the same every run.
std::vector<std::string> MakeVerbs(std::size_t count) {
  static const char* const kOnsets[] = {"b", "d", "f", "g", "h", "k", "l", "m", "n", "p", "r", "s", "t",
                                        "w", "z", "br", "gr", "kl", "schl", "st", "tr", "sch", "spr", "fl"};
  static const char* const kVowels[] = {"a", "e", "i", "o", "u", "ei", "au", "ie"};
  static const char* const kEndings[] = {"en", "eln", "ern", "ieren"};
  std::mt19937 random(1);
  std::set<std::string> verbs;
  while (verbs.size() < count) {
    std::string word;
    const int syllables = 1 + static_cast<int>(random() % 3);
    for (int s = 0; s < syllables; ++s) {
      word += kOnsets[random() % std::size(kOnsets)];
      word += kVowels[random() % std::size(kVowels)];
    }
    word += kEndings[random() % std::size(kEndings)];
    if (word.size() < editor::VerbRecord::kVerbSize) verbs.insert(word);
  }
  return {verbs.begin(), verbs.end()};
}

// A folder with a list of `count` entries (and an empty notes file),
// removed at the end.
class ListFolder {
 public:
  explicit ListFolder(std::size_t count) : verbs_(MakeVerbs(count)) {
    const char* base = std::getenv("VERBED_BENCH_DIR");
    std::string pattern = (std::filesystem::path(base != nullptr ? base : ".") / "lookup-bench-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
      std::perror("mkdtemp");
      std::exit(1);
    }
    path_ = pattern;
    std::string list;
    list.reserve(count * editor::VerbRecord::kSize);
    for (const std::string& verb : verbs_) {
      editor::VerbRecord r;
      r.SetVerb(verb);
      r.SetDefinition("to " + verb);
      const auto bytes = r.Encode();
      list.append(bytes.begin(), bytes.end());
    }
    std::ofstream(path_ + "/" + editor::kVerbListFile, std::ios::binary).write(list.data(),
                                                                               static_cast<std::streamsize>(list.size()));
    std::ofstream(path_ + "/" + editor::kNotesFile, std::ios::binary).put('\n');
  }
  ~ListFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  ListFolder(const ListFolder&) = delete;
  ListFolder& operator=(const ListFolder&) = delete;

  const std::string& path() const { return path_; }
  const std::vector<std::string>& verbs() const { return verbs_; }

 private:
  std::vector<std::string> verbs_;
  std::string path_;
};

// The data files opened as the editor opens them, with a lookup on them.
struct OpenList {
  explicit OpenList(const std::string& folder) : host(folder), channels(host), files(channels), lookup(files) {
    files.OpenVerbList();
  }
  int16_t Find(const std::string& verb) {
    int16_t entry = 0;
    lookup.FindOrAddVerb(editor::VerbRecord::FitField(verb, editor::VerbRecord::kVerbSize), entry);
    return entry;
  }
  console::HostFiles host;
  console::FileChannels channels;
  editor::DataFiles files;
  editor::VerbLookup lookup;
};

// Verbs that the probe sequence finds (most entries, not those out of its
// reach), in a random order.  Picked on a list of their own, so that the
// one measured has made no exact pass.
std::vector<std::string> Hits(benchmark::State& state, const ListFolder& folder) {
  OpenList open(folder.path());
  std::vector<std::string> hits;
  std::mt19937 random(7);
  const auto& verbs = folder.verbs();
  while (hits.size() < 512) {
    const std::string& verb = verbs[random() % verbs.size()];
    const int16_t entry = open.Find(verb);
    if (entry != 0 && !open.lookup.probes().empty() && open.lookup.probes().back() == entry) hits.push_back(verb);
  }
  if (open.files.record_count() != static_cast<int16_t>(verbs.size())) state.SkipWithError("a hit appended");
  return hits;
}

void SetCounters(benchmark::State& state) {
  state.counters["entries"] = static_cast<double>(state.range(0));
  state.SetItemsProcessed(state.iterations());
}

void BM_Hit(benchmark::State& state) {
  const ListFolder folder(static_cast<std::size_t>(state.range(0)));
  const auto hits = Hits(state, folder);
  OpenList open(folder.path());
  open.Find(folder.verbs().back());  // the first exact pass: the index is there
  std::size_t k = 0;
  for (auto _ : state) benchmark::DoNotOptimize(open.Find(hits[k++ % hits.size()]));
  SetCounters(state);
}

void BM_HitCold(benchmark::State& state) {
  const ListFolder folder(static_cast<std::size_t>(state.range(0)));
  const auto hits = Hits(state, folder);
  OpenList open(folder.path());
  std::size_t k = 0;
  for (auto _ : state) benchmark::DoNotOptimize(open.Find(hits[k++ % hits.size()]));
  SetCounters(state);
}

void BM_Last(benchmark::State& state) {
  const ListFolder folder(static_cast<std::size_t>(state.range(0)));
  OpenList open(folder.path());
  const std::string last = folder.verbs().back();
  open.Find(last);
  for (auto _ : state) benchmark::DoNotOptimize(open.Find(last));
  SetCounters(state);
}

void BM_FirstLast(benchmark::State& state) {
  const ListFolder folder(static_cast<std::size_t>(state.range(0)));
  const std::string last = folder.verbs().back();
  for (auto _ : state) {
    state.PauseTiming();
    auto open = std::make_unique<OpenList>(folder.path());
    state.ResumeTiming();
    benchmark::DoNotOptimize(open->Find(last));
    state.PauseTiming();
    open.reset();
    state.ResumeTiming();
  }
  SetCounters(state);
}

// Each miss appends an entry: a fixed number of iterations keeps the list
// within the entries a record number holds (sizes leave room for them).
constexpr int kMisses = 400;

void BM_Miss(benchmark::State& state) {
  const ListFolder folder(static_cast<std::size_t>(state.range(0)));
  OpenList open(folder.path());
  open.Find(folder.verbs().back());
  int k = 0;
  char verb[24];
  for (auto _ : state) {
    std::snprintf(verb, sizeof verb, "zzmiss%05d", k++);
    if (open.Find(verb) == 0) state.SkipWithError("list full");
  }
  SetCounters(state);
}

void Sizes(benchmark::internal::Benchmark* b) {
  for (const int n : {100, 1000, 10000, 32767}) b->Arg(n);
  b->Unit(benchmark::kMicrosecond);
}

void MissSizes(benchmark::internal::Benchmark* b) {
  for (const int n : {100, 1000, 10000, 32767 - kMisses}) b->Arg(n);
  b->Unit(benchmark::kMicrosecond)->Iterations(kMisses);
}

BENCHMARK(BM_Hit)->Apply(Sizes);
BENCHMARK(BM_HitCold)->Apply(Sizes);
BENCHMARK(BM_Last)->Apply(Sizes);
BENCHMARK(BM_FirstLast)->Apply(Sizes);
BENCHMARK(BM_Miss)->Apply(MissSizes);

}  // namespace

BENCHMARK_MAIN();
