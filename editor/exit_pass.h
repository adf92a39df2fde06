#pragma once
// The pass on the way out of a run that saved or deleted anything: the verb
// list is sorted by verb and the entries marked deleted are cut off its end.
#include <cstdint>

namespace console {
class Pc;
}

namespace editor {

class DataFiles;
struct VerbRecord;

class ExitPass {
 public:
  // The largest list the pass takes (its array holds elements 0 to 1363).
  static constexpr int32_t kMaxEntries = 1363;
  static constexpr const char* kBackupFile = "verblist.vrb.bak";

  ExitPass(console::Pc& pc, DataFiles& files) : pc_(pc), files_(files) {}

  // `current` is the driver's entry buffer, which the pass uses as it goes.
  void SortAndCompact(VerbRecord& current);

  // What the last pass that got through did.
  struct Summary {
    bool done = false;
    int32_t kept = 0;  // entries sorted and kept
    int32_t cut = 0;   // entries marked deleted, cut off
  };
  const Summary& summary() const { return summary_; }

 private:
  console::Pc& pc_;
  DataFiles& files_;
  Summary summary_;
};

}  // namespace editor
