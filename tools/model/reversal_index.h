#pragma once
// A reversal index: the words of the definitions, each pointing to the
// verbs whose definitions use it, for finding a verb by its meaning.
#include <string>
#include <string_view>
#include <vector>

#include "tools/model/collation.h"
#include "tools/model/cp437_codec.h"
#include "tools/model/entry_list.h"

namespace tools {

struct IndexWord {
  std::string word;                // in small letters, as bytes of the data files
  std::vector<std::string> verbs;  // as the entries hold them, without the blanks around
};

// The small words an index of `language` (a language tag) leaves out, in
// small letters; none for a language without a list (only English has one).
const std::vector<std::string_view>& StopWords(std::string_view language);

// The words of the definitions of the readers' entries (IsReadersEntry) of
// `entries`, taken in their order, ordered by `collation` (the language of
// the definitions); words of one letter and `stop_words` left out.  A word
// is a run of letters (and apostrophes within it).
std::vector<IndexWord> BuildReversalIndex(EntrySpan entries, const Cp437Codec& codec, const Collation& collation,
                                          const std::vector<std::string_view>& stop_words);

}  // namespace tools
