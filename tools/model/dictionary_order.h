#pragma once
// The entries in the order that the editor's exit pass leaves them: sorted
// by the record sort on the whole verb field, a blank last entry left where
// it is; the deleted entries, which the pass cuts off, left out.
#include <vector>

#include "editor/verb_record.h"

namespace tools {

std::vector<editor::VerbRecord> ExitPassOrder(const std::vector<editor::VerbRecord>& entries);

}  // namespace tools
