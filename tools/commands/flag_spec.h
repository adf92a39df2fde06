#pragma once
// A condition on the fourteen flags as `find --flags` takes it: letters
// after "+" must be set, letters after "-" clear ("+A-C": A set, C clear).
// Letters before any sign count as "+"; small letters as capitals.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tools {

struct FlagSpec {
  uint16_t set = 0;    // bit k: letter A+k must be set
  uint16_t clear = 0;  // bit k: letter A+k must be clear

  bool Matches(int16_t flags) const {
    const auto bits = static_cast<uint16_t>(flags);
    return (bits & set) == set && (bits & clear) == 0;
  }
};

// nullopt with `error` set for a text that is not such a condition.
std::optional<FlagSpec> ParseFlagSpec(std::string_view text, std::string& error);

}  // namespace tools
