#include "editor/exit_pass.h"

#include <new>
#include <vector>

#include "console/error_stop.h"
#include "console/file_replace.h"
#include "console/pc.h"
#include "editor/data_files.h"
#include "editor/verb_order.h"
#include "editor/verb_record.h"

namespace editor {
namespace {
constexpr uint16_t kSite = 0x2E60;  // location codes of the exit pass
constexpr std::size_t kRecord = VerbRecord::kSize;
}  // namespace

void ExitPass::SortAndCompact(VerbRecord& current) {
  // A backup left as a second name of the list by a pass cut short is put
  // right before this pass makes its own.
  if (const int rc = console::SettleBackup(pc_.host_files(), kVerbListFile, kBackupFile); rc < 0)
    console::StopForError(-rc, false, {kSite, 0x0004});
  int32_t count = files_.record_count();
  if (count < 1) return;  // nothing stored, nothing to sort

  files_.ReadEntry(count, current);
  // A blank last entry takes no part in the pass.
  if (IsBlankVerb(current.Verb)) --count;
  if (count > kMaxEntries) throw console::ErrorStop(console::messages::kSubscriptOutOfRange, {kSite, 0x0001});

  // The file as it stands: the sorted entries go over its front, what lies
  // behind them (a blank last entry, a trailing partial record) stays.
  std::vector<uint8_t> image;
  try {
    const int32_t length = files_.VerbListLength();
    image.assign(static_cast<std::size_t>(length), 0);
  } catch (const std::bad_alloc&) {
    throw console::ErrorStop(console::messages::kOutOfMemory, {kSite, 0x0002});
  }

  console::TextConsole& screen = pc_.screen();
  screen.ClearScreen();
  screen.PrintText("Please wait while the verbs are sorted.", true);
  screen.PrintText("", true);
  pc_.host().Present(pc_);  // the pass is work without keys: show how far it is

  if (!image.empty()) files_.ReadEntries(1, image);
  const int32_t deleted = SortForExitPass(image, static_cast<int16_t>(count));

  screen.PrintText("Verbs sorted; now saving", true);
  pc_.host().Present(pc_);
  screen.SoundBell();

  if (deleted > 0) image.resize(static_cast<std::size_t>(count - deleted) * kRecord);
  // The new list's windows point into the notes file: its bytes reach the
  // disk before the list that points at them.
  files_.channels().Sync(DataFiles::kNotesChannel);
  console::ReplaceFile(pc_.host_files(), kVerbListFile, image, kBackupFile, {kSite, 0x0003});
  files_.channels().CloseAllFiles();
  files_.set_record_count(static_cast<int16_t>(count - deleted));
  summary_ = {true, count - deleted, deleted};

  screen.PrintText("All done", true);
  pc_.host().Present(pc_);
}

}  // namespace editor
