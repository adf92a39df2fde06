#pragma once
// The editor's own exit pass over the data files of a Pc's folder, as the
// driver runs it when a run quits: "" when it went through, else the error
// stop's message.
#include <string>

#include "console/error_stop.h"
#include "console/pc.h"
#include "editor/data_files.h"
#include "editor/exit_pass.h"
#include "editor/verb_record.h"

namespace testing_support {

inline std::string RunEditorPass(console::Pc& pc) {
  editor::DataFiles files(pc.files());
  files.OpenVerbList();
  files.OpenNotes();
  editor::ExitPass pass(pc, files);
  editor::VerbRecord current;
  try {
    pass.SortAndCompact(current);
  } catch (const console::ErrorStop& stop) {
    return stop.message();
  }
  return "";
}

}  // namespace testing_support
