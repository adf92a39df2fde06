#include "tools/commands/list_compaction.h"

#include <algorithm>
#include <vector>

#include "editor/data_files.h"
#include "editor/verb_order.h"
#include "editor/verb_record.h"

namespace tools {
namespace {
constexpr std::size_t kRecord = editor::VerbRecord::kSize;
}  // namespace

CompactedList CompactVerbList(std::string_view verb_list) {
  CompactedList result;
  result.bytes.assign(verb_list);
  // The editor counts whole records, and never more than its limit.
  const std::size_t whole = verb_list.size() / kRecord;
  int32_t count = static_cast<int32_t>(std::min<std::size_t>(whole, editor::DataFiles::kMaxEntries));
  if (count < 1) return result;

  // A blank last entry takes no part in the pass.
  if (editor::IsBlankVerb(verb_list.substr(static_cast<std::size_t>(count - 1) * kRecord, editor::VerbRecord::kVerbSize)))
    --count;
  result.sorted = count;

  std::vector<uint8_t> image(verb_list.begin(), verb_list.end());
  const int32_t deleted = editor::SortForExitPass(image, static_cast<int16_t>(count));
  // As the pass does: the marked entries are cut together with all that
  // follows them.
  if (deleted > 0) image.resize(static_cast<std::size_t>(count - deleted) * kRecord);
  result.cut = deleted;
  result.bytes.assign(image.begin(), image.end());
  result.changed = result.bytes != verb_list;
  return result;
}

}  // namespace tools
