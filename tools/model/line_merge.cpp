/*
 * Compares each side with the base by a longest common subsequence of lines, then walks both hunk
 * lists in base order to pick the lines to write. Lines are views into the three arguments, so no
 * text is copied until the result is built. A conflict ends the merge without a result; no
 * conflict markers are written.
 */
#include "tools/model/line_merge.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace tools {
namespace {

std::vector<std::string_view> SplitLines(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    // The line feed stays part of the line, so the lines joined give the text back exactly, and a
    // last line without one differs from the same line with one.
    const std::size_t size = end == std::string_view::npos ? text.size() : end + 1;
    lines.push_back(text.substr(0, size));
    text.remove_prefix(size);
  }
  return lines;
}

// Base lines [begin, end) replaced by the side's lines [from, to).
struct Hunk {
  std::size_t begin, end, from, to;
};

// The hunks that turn `base` into `side`, in order, from a longest common
// subsequence of lines; nullopt when the table would be too large.
std::optional<std::vector<Hunk>> HunksOf(const std::vector<std::string_view>& base,
                                         const std::vector<std::string_view>& side) {
  const std::size_t n = base.size(), m = side.size();
  if ((n + 1) * (m + 1) > kLineMergePairs) return std::nullopt;
  // common[i][j]: the longest common subsequence of base[i..] and side[j..].
  std::vector<uint32_t> common((n + 1) * (m + 1), 0);
  const auto at = [m](std::size_t i, std::size_t j) { return i * (m + 1) + j; };
  // Filled from the end backwards, because a cell needs its neighbours at i + 1 and j + 1. The
  // extra last row and column stay 0 and serve as the bounds.
  for (std::size_t i = n; i-- > 0;)
    for (std::size_t j = m; j-- > 0;)
      common[at(i, j)] = base[i] == side[j] ? common[at(i + 1, j + 1)] + 1
                                            : std::max(common[at(i + 1, j)], common[at(i, j + 1)]);
  std::vector<Hunk> hunks;
  std::size_t i = 0, j = 0;
  while (i < n || j < m) {
    if (i < n && j < m && base[i] == side[j]) {
      ++i;
      ++j;
      continue;
    }
    Hunk hunk{i, i, j, j};
    while ((i < n || j < m) && !(i < n && j < m && base[i] == side[j])) {
      // Steps to whichever neighbour keeps the longer common rest, the base on a tie. Base a, b
      // against side a, c passes b and then c, which gives the hunk {1, 2, 1, 2}.
      if (j == m || (i < n && common[at(i + 1, j)] >= common[at(i, j + 1)])) ++i;
      else ++j;
    }
    hunk.end = i;
    hunk.to = j;
    hunks.push_back(hunk);
  }
  return hunks;
}

bool SameHunk(const Hunk& a, const std::vector<std::string_view>& a_lines, const Hunk& b,
              const std::vector<std::string_view>& b_lines) {
  // Only the lengths of the side ranges are compared, since earlier hunks can shift the same
  // change to another offset.
  if (a.begin != b.begin || a.end != b.end || a.to - a.from != b.to - b.from) return false;
  for (std::size_t k = 0; k < a.to - a.from; ++k)
    if (a_lines[a.from + k] != b_lines[b.from + k]) return false;
  return true;
}

// Overlapping or touching in the base (an insertion at a hunk's edge too).
bool Meet(const Hunk& a, const Hunk& b) { return a.begin <= b.end && b.begin <= a.end; }

}  // namespace

std::optional<std::string> MergeLines(std::string_view base, std::string_view ours, std::string_view theirs) {
  const auto base_lines = SplitLines(base), ours_lines = SplitLines(ours), theirs_lines = SplitLines(theirs);
  const auto ours_hunks = HunksOf(base_lines, ours_lines);
  const auto theirs_hunks = HunksOf(base_lines, theirs_lines);
  if (!ours_hunks || !theirs_hunks) return std::nullopt;

  struct Pick {
    const Hunk* hunk;
    const std::vector<std::string_view>* lines;
  };
  std::vector<Pick> picks;
  std::size_t o = 0, t = 0;
  while (o < ours_hunks->size() || t < theirs_hunks->size()) {
    const Hunk* a = o < ours_hunks->size() ? &(*ours_hunks)[o] : nullptr;
    const Hunk* b = t < theirs_hunks->size() ? &(*theirs_hunks)[t] : nullptr;
    // Comparing the two current hunks is enough: an unchanged base line lies between the hunks of
    // one side, and of two that do not meet, the earlier ends before the later begins.
    if (a && b && Meet(*a, *b)) {
      if (!SameHunk(*a, ours_lines, *b, theirs_lines)) return std::nullopt;
      picks.push_back({a, &ours_lines});
      ++o;
      ++t;
    } else if (a && (!b || a->begin < b->begin)) {
      picks.push_back({a, &ours_lines});
      ++o;
    } else {
      picks.push_back({b, &theirs_lines});
      ++t;
    }
  }
  std::string merged;
  merged.reserve(base.size() + ours.size() + theirs.size());
  std::size_t next = 0;  // the first base line not yet written
  for (const Pick& pick : picks) {
    // Base a, b, c with A for a on one side and C for c on the other writes A, copies b here, then
    // writes C.
    for (; next < pick.hunk->begin; ++next) merged += base_lines[next];
    for (std::size_t k = pick.hunk->from; k < pick.hunk->to; ++k) merged += (*pick.lines)[k];
    next = pick.hunk->end;
  }
  for (; next < base_lines.size(); ++next) merged += base_lines[next];
  return merged;
}

}  // namespace tools
