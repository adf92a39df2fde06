#pragma once
// Faults in a pair of data files that the editor would trip over or that
// lose data: one finding per fault, each naming its entry.
#include <cstdint>
#include <string>
#include <vector>

#include "tools/model/cp437_codec.h"
#include "tools/model/export_source.h"

namespace tools {

struct Finding {
  int64_t entry;  // 1-based; the entry after the last for a partial record
  std::string message;
};

// Findings in entry order.  The order rule is the exit pass's: verbs by
// their 24 bytes, small letters taken as capitals, entries marked deleted
// after all others, and a blank last entry left out.
std::vector<Finding> CheckEntries(const ExportSource& source, const Cp437Codec& codec);

}  // namespace tools
