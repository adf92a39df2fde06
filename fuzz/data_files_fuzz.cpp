// The readers of the data files: `verbtool check` and `export` on fuzzed
// verblist.vrb and Verbnote.vrb bytes.  Input layout:
//   1 byte   options: bit 0 set keeps every note length as it is; clear,
//            a note length beyond 999 either way is taken modulo 1000 (an
//            entry then shows at most 999 bytes, which keeps most runs
//            fast; the set bit still reaches windows of every size); the
//            other bits pick the format of the round trip (their value
//            modulo the number of formats that import reads)
//   2 bytes  verb list length (little-endian; at most what follows)
//   then the verb list bytes and the notes bytes.
// Properties: neither command crashes or fails; check exits 0 with no
// output or 1 with findings, one line "entry N: message" each in entry
// order, and every finding names an entry that exists (or the partial
// record after the last); what it quotes of an entry is that entry's verb;
// export in the chosen format imports back to both files byte for byte (as
// fuzz/import_properties.h checks it).
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "editor/verb_record.h"
#include "fuzz/import_properties.h"
#include "fuzz/tool_probe.h"
#include "fuzz/work_folder.h"
#include "tools/cp437_codec.h"
#include "tools/data_image.h"
#include "tools/tsv_text.h"

namespace {

constexpr std::size_t kHeader = 3;

uint16_t Little16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

// Takes the number at the start of `text`, moving past it; 0 when there is none.
std::size_t TakeNumber(std::string_view& text) {
  std::size_t number = 0;
  std::size_t digits = 0;
  while (digits < text.size() && digits < 12 && text[digits] >= '0' && text[digits] <= '9')
    number = number * 10 + static_cast<std::size_t>(text[digits++] - '0');
  text.remove_prefix(digits);
  return digits == 0 ? 0 : number;
}

std::string Quoted(const std::string& verb) {
  static const tools::Cp437Codec codec;
  return "\"" + EncodeTsvText(verb, codec, tools::TrailingBlanks::kDrop) + "\"";
}

void CheckFindings(const std::string& folder, const tools::DataImage& image) {
  using fuzzing::Require;
  const auto run = fuzzing::RunVerbtool({"-C", folder, "check"});
  Require(run.status == 0 || run.status == 1, "check exits with 0 or 1", &run);
  Require(run.err.empty(), "check reads any pair of regular files without an error", &run);
  if (const auto raw = fuzzing::RawBytesIn(run.out)) Require(false, "check output: " + *raw, &run);
  Require(run.out.empty() || run.out.back() == '\n', "check output ends with a line feed", &run);
  const auto lines = fuzzing::SplitLines(run.out);
  Require((run.status == 1) == !lines.empty(), "check exits with 1 exactly when it reports a finding", &run);

  const std::size_t entries = image.entries.size();
  std::size_t previous = 1;
  for (const std::string_view line : lines) {
    const std::string shown(line);
    std::string_view rest = line;
    Require(rest.substr(0, 6) == "entry ", "a finding starts with its entry: " + shown, &run);
    rest.remove_prefix(6);
    const std::size_t number = TakeNumber(rest);
    Require(rest.substr(0, 2) == ": " && rest.size() > 2, "a finding has the form \"entry N: message\": " + shown,
            &run);
    rest.remove_prefix(2);
    Require(number >= previous, "findings in entry order: " + shown, &run);
    previous = number;
    if (number == entries + 1) {
      Require(!image.tail.empty() &&
                  rest == "trailing partial record of " + std::to_string(image.tail.size()) + " bytes",
              "only the partial record is named after the last entry: " + shown, &run);
      continue;
    }
    Require(number >= 1 && number <= entries, "a finding names an entry that exists: " + shown, &run);
    const std::string& verb = image.entries[number - 1].Verb;
    if (rest.find('"') != std::string_view::npos)
      Require(rest.find(Quoted(verb)) != std::string_view::npos, "a finding quotes its own entry's verb: " + shown,
              &run);
    // Other entries it names ("also entry M", "of entry M") follow the last quote.
    std::string_view after = rest.substr(rest.rfind('"') == std::string_view::npos ? 0 : rest.rfind('"'));
    for (std::size_t at = after.find("entry "); at != std::string_view::npos; at = after.find("entry ")) {
      after.remove_prefix(at + 6);
      const std::size_t other = TakeNumber(after);
      Require(other >= 1 && other <= entries && other != number, "another entry named exists: " + shown, &run);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  static const fuzzing::WorkFolder work;
  if (size < kHeader) return -1;
  const bool raw_lengths = (data[0] & 1) != 0;
  const std::size_t list_size = std::min<std::size_t>(Little16(data + 1), size - kHeader);
  std::string list(reinterpret_cast<const char*>(data + kHeader), list_size);
  std::string notes(reinterpret_cast<const char*>(data + kHeader + list_size), size - kHeader - list_size);
  if (!raw_lengths) {
    for (std::size_t at = 0; at + editor::VerbRecord::kSize <= list.size(); at += editor::VerbRecord::kSize) {
      auto* length = reinterpret_cast<uint8_t*>(&list[at + 30]);
      const auto value = static_cast<int16_t>(static_cast<int16_t>(Little16(length)) % 1000);
      length[0] = static_cast<uint8_t>(static_cast<uint16_t>(value) & 0xFF);
      length[1] = static_cast<uint8_t>(static_cast<uint16_t>(value) >> 8);
    }
  }
  const std::string folder = work.Fresh("data");
  fuzzing::WorkFolder::Write(folder + "/" + editor::kVerbListFile, list);
  fuzzing::WorkFolder::Write(folder + "/" + editor::kNotesFile, notes);
  const tools::DataImage image = tools::DataImage::FromFiles(list, notes);

  CheckFindings(folder, image);
  // find and stats join here when verbtool has them.
  const auto& formats = fuzzing::ImportableFormats();
  fuzzing::CheckRoundTrip(folder, fuzzing::ReadDataFiles(folder, "the fuzzed data files"),
                          formats[static_cast<std::size_t>(data[0] >> 1) % formats.size()]);
  return 0;
}
