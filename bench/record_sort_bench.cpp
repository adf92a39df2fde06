// SortRecords on the editor's own call (96-byte records, 24-byte verb key)
// next to std::sort with the same comparison on the same data.  After the
// usual output a table gives SortRecords' time as a multiple of std::sort's.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "support/record_sort.h"

namespace {

constexpr uint16_t kRecordSize = 96;
constexpr int16_t kVerbSize = 24;
using Record = std::array<uint8_t, kRecordSize>;

// The ordering rule of text keys: bytes unsigned, a to z taken as A to Z.
int CompareVerbs(const uint8_t* a, const uint8_t* b) {
  // The bytes are compared after folding, so "Geht" and "gEHT" tie: 'g' is 103, less 32 gives 71,
  // 'G'. Bytes outside a to z stay as they are. The first difference decides, and the 72 bytes
  // behind the key never count.
  for (int k = 0; k < kVerbSize; ++k) {
    const auto x = static_cast<uint8_t>(a[k] >= 'a' && a[k] <= 'z' ? a[k] - 32 : a[k]);
    const auto y = static_cast<uint8_t>(b[k] >= 'a' && b[k] <= 'z' ? b[k] - 32 : b[k]);
    if (x != y) return x < y ? -1 : 1;
  }
  return 0;
}

// Must stay a strict "less": for equal keys it is false both ways, as std::sort requires.
bool VerbLess(const Record& a, const Record& b) { return CompareVerbs(a.data(), b.data()) < 0; }

enum class Input { kRandom, kSorted, kReverse, kAllEqual };

const char* InputName(Input input) {
  switch (input) {
    case Input::kRandom:
      return "random";
    case Input::kSorted:
      return "sorted";
    case Input::kReverse:
      return "reverse";
    case Input::kAllEqual:
      return "all_equal";
  }
  return "?";
}

// The seed depends on the count alone, so both benchmarks get identical data for the same input
// and count, and the four input kinds start from the same random records.
std::vector<Record> MakeRecords(Input input, int count) {
  std::mt19937 rng(20240611u + static_cast<unsigned>(count));
  std::vector<Record> records(static_cast<std::size_t>(count));
  for (Record& record : records) {
    // Fills the whole record; the key is overwritten below, the other 72 bytes stay random.
    for (auto& byte : record) byte = static_cast<uint8_t>(rng());
    // 3 to 14 letters, so each key ends in at least 10 blanks.
    const std::size_t length = 3 + rng() % 12;
    for (std::size_t k = 0; k < static_cast<std::size_t>(kVerbSize); ++k) {
      // About one letter in four is a capital, so the comparison has case to fold. A letter is
      // drawn even where a blank goes, which keeps the draws per record constant.
      const auto letter = static_cast<uint8_t>((rng() % 4 == 0 ? 'A' : 'a') + rng() % 26);
      record[k] = k < length ? letter : static_cast<uint8_t>(' ');
    }
  }
  switch (input) {
    case Input::kRandom:
      break;
    case Input::kSorted:
      std::stable_sort(records.begin(), records.end(), VerbLess);
      break;
    case Input::kReverse:
      std::stable_sort(records.begin(), records.end(), VerbLess);
      std::reverse(records.begin(), records.end());
      break;
    case Input::kAllEqual: {
      // A copy, not a reference: the loop below also writes to the front record. Only the key is
      // made equal, the remaining bytes still differ.
      const Record first = records.front();
      for (Record& record : records) std::copy_n(first.begin(), kVerbSize, record.begin());
      break;
    }
  }
  return records;
}

void BenchSortRecords(benchmark::State& state, Input input, int count) {
  // One block of records back to back, as the editor passes it.
  std::vector<uint8_t> original;
  for (const Record& record : MakeRecords(input, count)) original.insert(original.end(), record.begin(), record.end());
  std::vector<uint8_t> work;
  for (auto _ : state) {
    state.PauseTiming();
    // Sorting is in place, so each iteration needs the unsorted data back; otherwise all but the
    // first would time sorted input. The copy is made while the clock is stopped.
    work = original;
    state.ResumeTiming();
    // The count is passed as int16_t, so 32767, the larger one registered in main, is also the
    // largest that fits.
    support::SortRecords(work.data(), static_cast<int16_t>(count), 0, kRecordSize, 0, kVerbSize);
    // These two calls keep the compiler from dropping a sort whose result nobody reads.
    benchmark::DoNotOptimize(work.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * count);
  state.SetBytesProcessed(state.iterations() * count * kRecordSize);
}

// Has to keep the same pause, copy and resume steps as BenchSortRecords, or the ratio would
// compare more than the two sorts.
void BenchStdSort(benchmark::State& state, Input input, int count) {
  const std::vector<Record> original = MakeRecords(input, count);
  std::vector<Record> work;
  for (auto _ : state) {
    state.PauseTiming();
    work = original;
    state.ResumeTiming();
    std::sort(work.begin(), work.end(), VerbLess);
    benchmark::DoNotOptimize(work.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * count);
  state.SetBytesProcessed(state.iterations() * count * kRecordSize);
}

// Console output as usual, then one line per input and count with the two
// times and their ratio.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  // Colour only on a terminal: the report also goes into a file.
  explicit RatioReporter(bool colour) : ConsoleReporter(colour ? OO_Defaults : OO_None) {}
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      // Aggregates such as mean and median are skipped, and so are failed runs. With repetitions
      // the last one reported stays in the table.
      if (run.run_type != Run::RT_Iteration || run.error_occurred) continue;
      const std::string name = run.benchmark_name();
      const auto slash = name.find('/');
      if (slash == std::string::npos) continue;
      // "SortRecords/random/1000" is cut at its first slash, so it shares the key "random/1000"
      // with "StdSort/random/1000". A new pair starts as two zeros.
      auto& pair = times_[name.substr(slash + 1)];
      (name.compare(0, slash, "SortRecords") == 0 ? pair.first : pair.second) = run.GetAdjustedRealTime();
    }
  }

  void Finalize() override {
    ConsoleReporter::Finalize();
    std::printf("\n%-22s %14s %14s %8s\n", "input/records", "SortRecords", "std::sort", "ratio");
    for (const auto& [key, pair] : times_) {
      // A zero means that one side did not run, for instance because a filter left it out; there
      // is no ratio then, and no division by zero.
      if (pair.first <= 0 || pair.second <= 0) continue;
      std::printf("%-22s %11.1f us %11.1f us %7.2fx\n", key.c_str(), pair.first, pair.second, pair.first / pair.second);
    }
  }

 private:
  // SortRecords and std::sort times in microseconds, by "input/count".
  std::map<std::string, std::pair<double, double>> times_;
};

}  // namespace

// Both names of a pair must have the same suffix, since RatioReporter matches them by it. The
// times are printed as microseconds without conversion, so the unit set here must stay in step
// with the table.
int main(int argc, char** argv) {
  for (int count : {1000, 32767}) {
    for (Input input : {Input::kRandom, Input::kSorted, Input::kReverse, Input::kAllEqual}) {
      const std::string suffix = std::string(InputName(input)) + "/" + std::to_string(count);
      benchmark::RegisterBenchmark(("SortRecords/" + suffix).c_str(), BenchSortRecords, input, count)
          ->Unit(benchmark::kMicrosecond);
      benchmark::RegisterBenchmark(("StdSort/" + suffix).c_str(), BenchStdSort, input, count)
          ->Unit(benchmark::kMicrosecond);
    }
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioReporter reporter(::isatty(STDOUT_FILENO) == 1);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
