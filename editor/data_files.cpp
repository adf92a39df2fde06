#include "editor/data_files.h"

#include <algorithm>
#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

#include "console/file_channels.h"
#include "console/file_replace.h"
#include "console/host_files.h"
#include "editor/compact_journal_name.h"
#include "editor/exit_pass.h"

namespace editor {
namespace {
constexpr console::Location kJournalLookupStop{0x1B20, 0x0002};
constexpr console::Location kBackupSettleStop{0x1B20, 0x0003};
}  // namespace

static_assert(VerbIndex::kVerbSize == VerbRecord::kVerbSize);

void DataFiles::OpenVerbList() {
  channels_.OpenRecordFile(kVerbListFile, kVerbChannel, static_cast<int32_t>(VerbRecord::kSize));
  // One writer per dictionary folder: a second editor, or a verbtool that
  // writes, must not write behind our back, also where the files are links
  // into another folder.
  channels_.LockDataFolders({kVerbListFile, kNotesFile});
  // Once the lock is ours no compact can start; a journal left beside the
  // list means one was cut short, and the pair may be half replaced.
  console::HostFiles& host = channels_.host_files();
  std::string list;
  if (const int rc = host.ResolveLinks(kVerbListFile, list); rc < 0) console::StopForError(-rc, true, kJournalLookupStop);
  const auto slash = list.rfind('/');
  std::vector<std::string> journals = {kCompactJournal};
  if (slash != std::string::npos) journals.push_back(list.substr(0, slash + 1) + kCompactJournal);
  for (const std::string& journal : journals) {
    const int found = host.Exists(journal);
    if (found < 0) console::StopForError(-found, true, kJournalLookupStop);
    if (found > 0) throw console::ErrorStop(console::messages::kPermissionDenied, kUnfinishedCompactStop);
  }
  // An exit pass killed before its last rename leaves the backup a second
  // name of the list, which this run's saves would change.
  if (const int rc = console::SettleBackup(host, kVerbListFile, ExitPass::kBackupFile); rc < 0)
    console::StopForError(-rc, false, kBackupSettleStop);
  const int32_t records = channels_.FileLength(kVerbChannel) / static_cast<int32_t>(VerbRecord::kSize);
  record_count_ = static_cast<int16_t>(records > kMaxEntries ? kMaxEntries : records);
  index_.Clear();
}

void DataFiles::OpenNotes() {
  channels_.OpenByteFile(kNotesFile, kNotesChannel);
}

void DataFiles::ReadEntry(int32_t number, VerbRecord& record) {
  std::array<uint8_t, VerbRecord::kSize> bytes{};
  channels_.ReadRecord(kVerbChannel, number, bytes);
  record = VerbRecord::Decode(bytes);
}

void DataFiles::ReadVerb(int32_t number, std::string& verb) {
  if (index_.built()) {
    const std::string_view held = index_.VerbOf(number);
    if (!held.empty()) {
      verb.assign(held);
      return;
    }
  }
  VerbRecord record;
  ReadEntry(number, record);
  verb = std::move(record.Verb);
}

void DataFiles::ReadEntries(int32_t first, std::span<uint8_t> bytes) {
  channels_.ReadRecord(kVerbChannel, first, bytes);
}

void DataFiles::WriteEntry(int32_t number, const VerbRecord& record) {
  const auto bytes = record.Encode();
  channels_.WriteRecord(kVerbChannel, number, bytes);
  if (number > record_count_ && number <= kMaxEntries) record_count_ = static_cast<int16_t>(number);
  if (index_.built())
    index_.Set(number, std::string_view(reinterpret_cast<const char*>(bytes.data()), VerbRecord::kVerbSize));
}

void DataFiles::BuildVerbIndex() {
  if (index_.built()) return;
  // Large blocks: one pass over a full list stays quick.
  constexpr int32_t kBlock = 1024;
  const int32_t count = record_count_;
  std::vector<uint8_t> block;
  index_.Reserve(count);
  for (int32_t first = 1; first <= count; first += kBlock) {
    const int32_t n = std::min(kBlock, count - first + 1);
    block.resize(static_cast<std::size_t>(n) * VerbRecord::kSize);  // filled by the read
    ReadEntries(first, block);
    index_.Append(block, VerbRecord::kSize);
  }
  index_.MarkBuilt();
}

int32_t DataFiles::FirstEntryWithVerb(const std::string& verb) {
  BuildVerbIndex();
  return index_.First(verb, record_count_);
}

std::string DataFiles::LoadNote(const VerbRecord& record) {
  if (record.NoteStart <= 0 || NotesSize() <= record.NoteStart) return {};
  return ReadNote(record);
}

std::string DataFiles::ReadNote(const VerbRecord& record) {
  if (record.NoteStart <= 0 || record.NoteLength <= 0) return {};
  std::string note(static_cast<std::size_t>(record.NoteLength), '\0');
  channels_.ReadBytes(kNotesChannel, record.NoteStart, note);
  return note;
}

void DataFiles::StoreNote(const VerbRecord& record, const std::string& note) {
  channels_.WriteBytes(kNotesChannel, record.NoteStart, note);
  // A window that starts on the file's last byte is never loaded, so a
  // one-character note at the very end would be saved but never shown
  // again: give it a blank after it.
  if (record.NoteStart < INT32_MAX && record.NoteStart == NotesSize())
    channels_.WriteBytes(kNotesChannel, record.NoteStart + 1, " ");
}

void DataFiles::SaveEntry(int32_t number, const VerbRecord& entry, const std::string* note) {
  if (note == nullptr || entry.NoteStart <= 0) {
    WriteEntry(number, entry);
    channels_.Sync(kVerbChannel);
    return;
  }
  const int64_t old_size = NotesSize();
  // A window that starts past the end of the file (moved there, or stored
  // so) is placed at the end, as a new note is: writing it where it points
  // would grow the file by the whole gap.
  VerbRecord record = entry;
  if (int32_t start = 0; record.NoteStart > old_size + 1 && PlaceNewNote(note->size(), start))
    record.NoteStart = start;
  // What the note goes over, to be put back if its record is not stored.
  const int64_t inside = std::clamp<int64_t>(old_size - (record.NoteStart - 1), 0, static_cast<int64_t>(note->size()));
  std::string old_bytes(static_cast<std::size_t>(inside), '\0');
  channels_.ReadBytes(kNotesChannel, record.NoteStart, old_bytes);
  try {
    StoreNote(record, *note);
    channels_.Sync(kNotesChannel);
    WriteEntry(number, record);
  } catch (const console::ErrorStop&) {
    TakeBackNote(record.NoteStart, old_bytes, old_size);
    throw;
  }
  // Once the record is written the pair is the new one, synced or not.
  channels_.Sync(kVerbChannel);
}

void DataFiles::TakeBackNote(int32_t start, const std::string& old_bytes, int64_t old_size) {
  try {
    channels_.WriteBytes(kNotesChannel, start, old_bytes);
    if (NotesSize() > old_size) channels_.SetLength(kNotesChannel, old_size);
    channels_.Sync(kNotesChannel);
  } catch (const console::ErrorStop&) {
    // The failure that stopped the save is the one reported.
  }
}

bool DataFiles::PlaceNewNote(std::size_t length, int32_t& start) {
  if (length > static_cast<std::size_t>(INT32_MAX)) return false;
  const int64_t first = NotesSize() + 1;
  // The last position the note takes; a one-byte note gets a blank behind it.
  const int64_t last = length == 0 ? first : first + static_cast<int64_t>(std::max<std::size_t>(length, 2)) - 1;
  if (last > INT32_MAX) return false;
  start = static_cast<int32_t>(first);
  return true;
}

int32_t DataFiles::NotesLength() { return channels_.FileLength(kNotesChannel); }

int32_t DataFiles::VerbListLength() { return channels_.FileLength(kVerbChannel); }

int64_t DataFiles::NotesSize() { return channels_.FileSize(kNotesChannel); }

}  // namespace editor
