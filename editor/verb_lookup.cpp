/*
 * Finds a verb's entry number in stages: a halving probe over the list, then a lookup through
 * files_, and at last an appended entry. The probe can miss a verb that is there, so its 0 only
 * sends the call on to the next stage.
 */
#include "editor/verb_lookup.h"

#include "console/compare_text.h"
#include "editor/data_files.h"
#include "support/trim_blanks.h"

namespace editor {

int16_t VerbLookup::Search(const std::string& target) {
  const int32_t count = files_.record_count();
  int32_t position = count / 2;
  int32_t step = position / 2;
  if (step == 0) step = 1;
  int passes_at_one = 0;
  for (;;) {
    // Probes stay within 1 to count - 1, so in a longer list a verb in the last entry is left for
    // Scan.
    if (position > count - 1) position = count - 1;
    if (position < 1) position = 1;
    probes_.push_back(static_cast<int16_t>(position));
    files_.ReadVerb(position, work_.Verb);
    if (work_.Verb == target) return static_cast<int16_t>(position);
    const std::string stored = support::TrimBlanks(work_.Verb);
    const int order = console::CompareText(target, stored);
    if (order < 0) position -= step;
    else if (order > 0) position += step;
    // Halving rounds up, so a step of 5 goes 3, 2, 1 and then stays at 1; the fourth time it comes
    // out as 1 ends the search.
    step = (step % 2 == 1) ? step / 2 + 1 : step / 2;
    if (step == 1) ++passes_at_one;
    if (passes_at_one > 3) return 0;
  }
}

int16_t VerbLookup::Scan(const std::string& target) {
  return static_cast<int16_t>(files_.FirstEntryWithVerb(target));
}

void VerbLookup::FindOrAddVerb(const std::string& target, int16_t& entry) {
  probes_.clear();
  const std::string key = VerbRecord::FitField(target, VerbRecord::kVerbSize);
  int16_t found = Search(key);
  if (found == 0) found = Scan(key);
  if (found != 0) {
    entry = found;
    return;
  }
  // A full list takes no more entries: nothing is written and no entry is
  // named (the record count could not hold the new number).
  if (files_.record_count() >= DataFiles::kMaxEntries) {
    entry = 0;
    return;
  }
  const int32_t position = files_.record_count() + 1;
  work_ = VerbRecord{};
  work_.Verb = key;
  work_.Flags = VerbRecord::kNewEntryFlags;
  files_.WriteEntry(position, work_);
  entry = static_cast<int16_t>(position);
}

}  // namespace editor
