/*
 * Builds the index in three passes: a table over the 256 byte values settles once which are
 * letters and how each is made small, the entries are then cut into words gathered in a map, and
 * the words are last sorted by the collation's keys. Working on single bytes is possible because
 * the definitions are in a one-byte code page. StopWords picks a list by language that can be
 * passed in.
 */
#include "tools/model/reversal_index.h"

#include <algorithm>
#include <array>
#include <map>
#include <set>

#include "tools/model/reader_text.h"

namespace tools {
namespace {

// The words of definitions that point to no particular meaning.
const std::vector<std::string_view> kEnglishStopWords = {
    "a",     "about", "an",  "and",  "as",   "at",   "be",  "by",  "for",   "from",   "in",      "into", "is",
    "it",    "of",    "off", "on",   "one",  "one's", "or", "out", "over",  "sb",     "so",      "sth",  "that",
    "the",   "their", "to",  "up",   "upon", "with", "without", "someone", "something", "somebody", "oneself",
    "onto",  "its",   "not",
};
const std::vector<std::string_view> kNoStopWords;

}  // namespace

const std::vector<std::string_view>& StopWords(std::string_view language) {
  // For en-GB this is en; without a hyphen find gives npos and the whole tag is taken.
  const std::string_view primary = language.substr(0, language.find('-'));
  return primary == "en" ? kEnglishStopWords : kNoStopWords;
}

std::vector<IndexWord> BuildReversalIndex(EntrySpan entries, const Cp437Codec& codec, const Collation& collation,
                                          const std::vector<std::string_view>& stop_words) {
  // Small letters of the data's own bytes, so that the words stay in the
  // code page the writers take.
  std::array<char, 256> small{};
  std::array<bool, 256> letter{};
  for (int b = 0; b < 256; ++b) {
    const auto byte = static_cast<uint8_t>(b);
    const char32_t c = codec.CodePoint(byte);
    letter[byte] = b != 0 && collation.IsLetter(c);
    const auto lower = codec.Byte(collation.Lower(c));
    // A letter whose small form has no byte in the code page keeps its own byte.
    small[byte] = static_cast<char>(letter[byte] && lower ? *lower : byte);
  }
  const std::set<std::string_view> stop(stop_words.begin(), stop_words.end());
  std::map<std::string, IndexWord> words;  // by the word's bytes; ordered below
  for (const EntryView entry : entries) {
    if (!IsReadersEntry(entry)) continue;
    const std::string verb(ReaderBytes(entry.Verb()));
    const std::string_view text = entry.Definition();
    for (std::size_t at = 0; at < text.size();) {
      if (!letter[static_cast<uint8_t>(text[at])]) {
        ++at;
        continue;
      }
      std::string word;
      while (at < text.size()) {
        const auto byte = static_cast<uint8_t>(text[at]);
        // The word one's stays whole, while the apostrophe ending dogs' is left out, as no letter
        // follows it.
        const bool inner_apostrophe = text[at] == '\'' && at + 1 < text.size() &&
                                      letter[static_cast<uint8_t>(text[at + 1])] && !word.empty();
        if (!letter[byte] && !inner_apostrophe) break;
        word += small[byte];
        ++at;
      }
      // Words are compared as ASCII for the list; every stop word is.
      if (word.size() < 2 || stop.count(word) > 0) continue;
      IndexWord& slot = words[word];
      slot.word = word;
      // An entry's words arrive together, so comparing with the last verb is enough to drop a word
      // repeated in one definition or in neighbouring entries of the same verb.
      if (slot.verbs.empty() || slot.verbs.back() != verb) slot.verbs.push_back(verb);
    }
  }
  std::vector<std::pair<std::string, IndexWord>> keyed;
  keyed.reserve(words.size());
  // Each key is made once here, not at every comparison; equal keys keep the map's byte order, as
  // the sort is stable.
  for (auto& [bytes, word] : words) keyed.emplace_back(collation.SortKey(bytes, codec), std::move(word));
  std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<IndexWord> index;
  index.reserve(keyed.size());
  for (auto& [key, word] : keyed) index.push_back(std::move(word));
  return index;
}

}  // namespace tools
