#pragma once
// Finding a verb's entry by the binary search over the sorted verb list,
// and appending a new entry when the verb is not there.
#include <cstdint>
#include <string>
#include <vector>

#include "editor/verb_record.h"

namespace editor {

class DataFiles;

class VerbLookup {
 public:
  explicit VerbLookup(DataFiles& files) : files_(files) {}

  // `target` is the 24-character field as typed.  `entry` receives the
  // number of the entry holding it, appended when no entry does; 0 when
  // the verb is missing and the list is full.
  void FindOrAddVerb(const std::string& target, int16_t& entry);

  // Entries read by the probe stage of the last call, in order.
  const std::vector<int16_t>& probes() const { return probes_; }

 private:
  // The probe sequence over the sorted list; 0 when it gives up.
  int16_t Search(const std::string& target);
  // Every entry, for lists that are not sorted (appended entries, files
  // made elsewhere); 0 when none holds the verb.
  int16_t Scan(const std::string& target);

  DataFiles& files_;
  VerbRecord work_;  // the lookup's own record, so the screen's is untouched
  std::vector<int16_t> probes_;
};

}  // namespace editor
