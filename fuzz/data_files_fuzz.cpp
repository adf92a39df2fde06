// The readers of the data files: `verbtool check` and `export` on fuzzed
// verblist.vrb and Verbnote.vrb bytes.  Input layout:
//   1 byte   options: bit 0 set keeps every note length as it is; clear,
//            a note length beyond 999 either way is taken modulo 1000 (an
//            entry then shows at most 999 bytes, which keeps most runs
//            fast; the set bit still reaches windows of every size);
//            bits 1 and 2 pick the format of the round trip (modulo the
//            number of formats that import reads); bit 3 runs find, bit 4
//            stats, bit 5 compact and compact --notes
//   2 bytes  verb list length (little-endian; at most what follows)
//   then the verb list bytes and the notes bytes.
// Properties: neither command crashes or fails; check exits 0 with no
// output or 1 with findings, one line "entry N: message" each in entry
// order, and every finding names an entry that exists (or the partial
// record after the last); what it quotes of an entry is that entry's verb;
// find lists entries that exist, in order, as JSON that parses, as many as
// --count says, and its table keeps to the width it is given; stats counts
// the entries, the tail and the notes file as they are, and every entry it
// names exists; compact leaves the list byte for byte as the editor's own
// exit pass does (where the pass takes the list), and compact --notes the
// same entries, each showing the note it showed, with a notes file no
// longer than before; no output holds a raw control character; export in the
// chosen format imports back to both files byte for byte (as
// fuzz/import_properties.h checks it).
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "console/error_stop.h"
#include "console/headless_host.h"
#include "console/pc.h"
#include "editor/data_files.h"
#include "editor/exit_pass.h"
#include "editor/verb_record.h"
#include "fuzz/import_properties.h"
#include "fuzz/tool_probe.h"
#include "fuzz/work_folder.h"
#include "tests/common/editor_pass.h"
#include "tools/model/cp437_codec.h"
#include "tools/model/data_image.h"
#include "tools/model/escaped_text.h"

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

nlohmann::json ParsedJson(const fuzzing::ToolRun& run) {
  try {
    return nlohmann::json::parse(run.out);
  } catch (const nlohmann::json::exception& error) {
    fuzzing::PropertyFailed(std::string("the output is JSON: ") + error.what(), &run);
  }
}

void CheckFind(const std::string& folder, const tools::DataImage& image) {
  using fuzzing::Require;
  const auto entries = image.entries.size();
  const auto listed = fuzzing::RunVerbtool({"-C", folder, "find", "--format=json"});
  Require(listed.err.empty() && (listed.status == 0 || listed.status == 1), "find reads any pair of files", &listed);
  const nlohmann::json list = ParsedJson(listed);
  Require(list.is_array(), "find --format=json gives an array", &listed);
  Require((listed.status == 0) == !list.empty(), "find exits with 0 exactly when it lists an entry", &listed);
  std::size_t previous = 0;
  for (const auto& item : list) {
    Require(item.is_object() && item.contains("entry") && item["entry"].is_number_unsigned(),
            "every entry found has its number", &listed);
    const auto number = item["entry"].get<std::size_t>();
    Require(number > previous && number <= entries, "find lists entries that exist, in order", &listed);
    previous = number;
  }
  const auto counted = fuzzing::RunVerbtool({"-C", folder, "find", "--count"});
  Require(counted.status == listed.status && counted.out == std::to_string(list.size()) + "\n",
          "find --count counts what find lists (" + std::to_string(list.size()) + ")", &counted);

  constexpr std::size_t kWidth = 60;
  const auto table = fuzzing::RunVerbtool({"-C", folder, "find", "--width=" + std::to_string(kWidth)});
  Require(table.status == listed.status && table.err.empty(), "the table of find is made", &table);
  if (const auto raw = fuzzing::RawBytesIn(table.out)) Require(false, "the table of find: " + *raw, &table);
  for (const std::string_view line : fuzzing::SplitLines(table.out)) {
    std::size_t columns = 0;
    for (std::size_t pos = 0; pos < line.size(); ++columns)
      if (!tools::NextCodePoint(line, pos)) ++pos;  // (the output is UTF-8: checked above)
    Require(columns <= kWidth, "the table keeps to its width: " + std::string(line), &table);
  }
}

void CheckStats(const std::string& folder, const tools::DataImage& image) {
  using fuzzing::Require;
  const auto entries = image.entries.size();
  const auto run = fuzzing::RunVerbtool({"-C", folder, "stats", "--format=json"});
  Require(run.status == 0 && run.err.empty(), "stats reads any pair of files", &run);
  const nlohmann::json stats = ParsedJson(run);
  try {
    Require(stats.at("entries").get<std::size_t>() == entries, "stats counts the entries", &run);
    Require(stats.at("tail_bytes").get<std::size_t>() == image.tail.size(), "stats counts the tail", &run);
    Require(stats.at("blank").get<std::size_t>() <= entries && stats.at("deleted").get<std::size_t>() <= entries,
            "blank and deleted entries are entries", &run);
    const auto& notes = stats.at("notes");
    const auto bytes = notes.at("bytes").get<std::size_t>();
    Require(bytes == image.notes.size(), "stats gives the notes file's size", &run);
    Require(notes.at("shown").get<std::size_t>() + notes.at("unshown").get<std::size_t>() == bytes,
            "shown and unshown bytes make up the notes file", &run);
    for (const auto& [letter, flag] : stats.at("flags").items())
      Require(flag.at("entries").get<std::size_t>() <= entries, "a flag's count is at most the entries", &run);
    for (const auto& [what, longest] : stats.at("longest").items()) {
      if (longest.is_null()) continue;
      const auto number = longest.at("entry").get<std::size_t>();
      Require(number >= 1 && number <= entries, "the longest " + what + " is an entry that exists", &run);
    }
  } catch (const nlohmann::json::exception& error) {
    fuzzing::PropertyFailed(std::string("stats --format=json has its members: ") + error.what(), &run);
  }
  const auto text = fuzzing::RunVerbtool({"-C", folder, "stats"});
  Require(text.status == 0 && text.err.empty(), "stats reads any pair of files", &text);
  if (const auto raw = fuzzing::RawBytesIn(text.out)) Require(false, "stats output: " + *raw, &text);
}

// The editor's exit pass on the files in `folder`; false when it stops
// with the error stop (a list longer than it takes).
bool EditorPass(const std::string& folder) {
  console::HeadlessHost host;
  console::Pc pc(host, folder);
  return testing_support::RunEditorPass(pc).empty();
}

void Lay(const std::string& folder, const std::string& list, const std::string& notes) {
  fuzzing::WorkFolder::Write(folder + "/" + editor::kVerbListFile, list);
  fuzzing::WorkFolder::Write(folder + "/" + editor::kNotesFile, notes);
}

void CheckCompact(const fuzzing::WorkFolder& work, const std::string& list, const std::string& notes) {
  using fuzzing::Require;
  const std::string by_editor = work.Fresh("editor");
  Lay(by_editor, list, notes);
  const bool editor_took_it = EditorPass(by_editor);

  const std::string plain = work.Fresh("compact");
  Lay(plain, list, notes);
  const auto run = fuzzing::RunVerbtool({"-C", plain, "compact"});
  Require(run.status == 0 && run.err.empty(), "compact takes any list the editor takes", &run);
  if (const auto raw = fuzzing::RawBytesIn(run.out)) Require(false, "compact output: " + *raw, &run);
  const std::string compacted = fuzzing::WorkFolder::Read(plain + "/" + editor::kVerbListFile);
  if (editor_took_it)
    Require(compacted == fuzzing::WorkFolder::Read(by_editor + "/" + editor::kVerbListFile),
            "compact leaves the list as the editor's exit pass does", &run);
  Require(fuzzing::WorkFolder::Read(plain + "/" + editor::kNotesFile) == notes, "compact keeps the notes file",
          &run);

  const std::string with_notes = work.Fresh("compact-notes");
  Lay(with_notes, list, notes);
  const auto run_notes = fuzzing::RunVerbtool({"-C", with_notes, "compact", "--notes"});
  Require(run_notes.status == 0 && run_notes.err.empty(), "compact --notes takes any list the editor takes",
          &run_notes);
  const auto before = tools::DataImage::FromFiles(compacted, notes);
  const auto after = tools::DataImage::FromFiles(fuzzing::WorkFolder::Read(with_notes + "/" + editor::kVerbListFile),
                                                 fuzzing::WorkFolder::Read(with_notes + "/" + editor::kNotesFile));
  Require(after.entries.size() == before.entries.size() && after.tail == before.tail,
          "compact --notes keeps the entries of compact", &run_notes);
  Require(after.notes.size() <= before.notes.size(), "compact --notes makes no notes file longer", &run_notes);
  for (std::size_t i = 0; i < after.entries.size(); ++i) {
    editor::VerbRecord same_window = after.entries[i];
    same_window.NoteStart = before.entries[i].NoteStart;
    same_window.NoteLength = before.entries[i].NoteLength;
    const std::string what = "entry " + std::to_string(i + 1);
    Require(same_window == before.entries[i], what + ": compact --notes changes only the note window", &run_notes);
    Require(after.NoteOf(after.entries[i]) == before.NoteOf(before.entries[i]),
            what + ": compact --notes keeps the note the entry shows", &run_notes);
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
  if ((data[0] & 8) != 0) CheckFind(folder, image);
  if ((data[0] & 16) != 0) CheckStats(folder, image);
  if ((data[0] & 32) != 0) CheckCompact(work, list, notes);
  const auto& formats = fuzzing::ImportableFormats();
  fuzzing::CheckRoundTrip(folder, fuzzing::ReadDataFiles(folder, "the fuzzed data files"),
                          formats[static_cast<std::size_t>((data[0] >> 1) & 3) % formats.size()]);
  return 0;
}
