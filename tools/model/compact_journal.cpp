/*
 * Writes and reads the journal as one text header followed by the raw bytes of the new verb list.
 * Encode and Decode must agree on field order: writer, old list, old notes, new notes, list size.
 * The Holds methods then compare the files found on disk with the decoded summaries, which tells
 * how far a replacement got.
 */
#include "tools/model/compact_journal.h"

#include <charconv>

namespace tools {
namespace {
constexpr std::string_view kHeader = "verbtool journal 3\n";
constexpr std::string_view kCompactWord = "compact";
constexpr std::string_view kImportWord = "import";
constexpr std::string_view kMergeWord = "merge";
constexpr std::string_view kReplaceWord = "replace";
constexpr std::string_view kNone = "-";

// The next field up to `end`, taken off `bytes`; nullopt when there is none.
std::optional<std::string_view> ReadField(std::string_view& bytes, char end) {
  // An empty field counts as missing too, and on failure the bytes are left as they were.
  const std::size_t at = bytes.find(end);
  if (at == std::string_view::npos || at == 0) return std::nullopt;
  const std::string_view field = bytes.substr(0, at);
  bytes.remove_prefix(at + 1);
  return field;
}

std::optional<uint64_t> ReadNumber(std::string_view& bytes, char end) {
  const auto field = ReadField(bytes, end);
  if (!field) return std::nullopt;
  uint64_t value = 0;
  const auto [ptr, error] = std::from_chars(field->data(), field->data() + field->size(), value);
  // Overflow sets error, and the pointer check refuses trailing characters, so 12x is no number.
  if (error != std::errc() || ptr != field->data() + field->size()) return std::nullopt;
  return value;
}

std::string EncodeSummary(const std::optional<FileSummary>& summary) {
  if (!summary) return std::string(kNone) + " " + std::string(kNone);
  return std::to_string(summary->size) + " " + std::to_string(summary->checksum);
}

// A summary, or "- -" for a file that was not there.  False when the bytes
// hold neither.
bool DecodeSummary(std::string_view& bytes, std::optional<FileSummary>& summary) {
  // The blank after the second dash is part of the match, since another field follows each
  // summary.
  if (bytes.substr(0, 4) == "- - ") {
    bytes.remove_prefix(4);
    summary.reset();
    return true;
  }
  const auto size = ReadNumber(bytes, ' ');
  const auto checksum = ReadNumber(bytes, ' ');
  if (!size || !checksum) return false;
  summary = FileSummary{*size, *checksum};
  return true;
}

}  // namespace

uint64_t FileChecksum(std::string_view bytes) {
  uint64_t hash = 0xCBF29CE484222325u;
  for (const char c : bytes) {
    // Without the cast, a byte such as 0xE4 could be sign-extended and change the upper bits of
    // the hash as well. The multiplication wraps modulo 2^64.
    hash ^= static_cast<uint8_t>(c);
    hash *= 0x100000001B3u;
  }
  return hash;
}

const char* JournalWriterName(JournalWriter writer) {
  switch (writer) {
    case JournalWriter::kImport:
      return kImportWord.data();
    case JournalWriter::kMerge:
      return kMergeWord.data();
    case JournalWriter::kReplace:
      return kReplaceWord.data();
    case JournalWriter::kCompact:
      break;
  }
  return kCompactWord.data();
}

std::string CompactJournal::Encode() const {
  std::string out(kHeader);
  out += JournalWriterName(writer);
  // Appended piece by piece: GCC 12 at -O3 takes " " + text for an
  // overlapping copy.
  for (const std::optional<FileSummary>& summary : {old_list, old_notes, std::optional<FileSummary>(notes)}) {
    // With no old notes and a three-byte list, the line could read: merge 40 7 - - 9 5 3, and the
    // list starts right after the line end.
    out += ' ';
    out += EncodeSummary(summary);
  }
  out += ' ';
  out += std::to_string(verb_list.size());
  out += '\n';
  out += verb_list;
  return out;
}

std::optional<CompactJournal> CompactJournal::Decode(std::string_view bytes) {
  if (bytes.substr(0, kHeader.size()) != kHeader) return std::nullopt;
  bytes.remove_prefix(kHeader.size());
  CompactJournal journal;
  const auto word = ReadField(bytes, ' ');
  // A missing word equals none of the names, so it ends in the last branch like an unknown one.
  if (word == kImportWord) journal.writer = JournalWriter::kImport;
  else if (word == kMergeWord) journal.writer = JournalWriter::kMerge;
  else if (word == kReplaceWord) journal.writer = JournalWriter::kReplace;
  else if (word != kCompactWord) return std::nullopt;
  std::optional<FileSummary> notes;
  // The new notes must have a summary: the dashes parse, but are refused here.
  if (!DecodeSummary(bytes, journal.old_list) || !DecodeSummary(bytes, journal.old_notes) ||
      !DecodeSummary(bytes, notes) || !notes)
    return std::nullopt;
  journal.notes = *notes;
  const auto list_size = ReadNumber(bytes, '\n');
  // The size must match exactly, so a journal cut short or with extra bytes is rejected. The list
  // itself may hold line ends, as it is not parsed.
  if (!list_size || bytes.size() != *list_size) return std::nullopt;
  journal.verb_list.assign(bytes);
  return journal;
}

bool CompactJournal::HoldsOldNotes(const std::optional<std::string>& notes_now) const {
  // No old file was recorded, so the old state is the file still being absent.
  if (!old_notes) return !notes_now;
  return notes_now && old_notes->Describes(*notes_now);
}

bool CompactJournal::HoldsNewNotes(const std::optional<std::string>& notes_now) const {
  return notes_now && notes.Describes(*notes_now);
}

bool CompactJournal::HoldsOldList(const std::optional<std::string>& list_now) const {
  if (!old_list) return !list_now;
  return list_now && old_list->Describes(*list_now);
}

}  // namespace tools
