#pragma once
// The entries in the order that the editor's exit pass leaves them: sorted
// by the record sort on the whole verb field, a blank last entry left where
// it is; the deleted entries, which the pass cuts off, left out.
#include "tools/model/entry_list.h"

namespace tools {

EntryList ExitPassOrder(EntryList entries);

}  // namespace tools
