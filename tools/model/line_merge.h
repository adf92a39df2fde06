#pragma once
// A three-way merge of a text line by line, for notes that both sides
// changed: each side's changes to the base found as hunks (runs of base
// lines replaced), and the two sides' hunks applied together when none of
// one side's overlaps or touches one of the other's (the same hunk on both
// sides counts once).  Changes next to each other stay a conflict, as
// git's merge of text keeps them: where two people edited neighbouring
// lines, neither result is safe to guess.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace tools {

// The lines of `base` compared at most this many pairs at once; larger
// texts are not merged line by line.
inline constexpr std::size_t kLineMergePairs = std::size_t{4} << 20;

// The merged text, or nullopt when the changes overlap or touch (or the
// texts are beyond kLineMergePairs).  A line is what ends in a line feed,
// or the rest after the last one.
std::optional<std::string> MergeLines(std::string_view base, std::string_view ours, std::string_view theirs);

}  // namespace tools
