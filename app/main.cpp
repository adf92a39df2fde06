// verbed: the verb dictionary editor.  Takes no arguments; works on
// "verblist.vrb" and "Verbnote.vrb" in the current folder.
#include <cstdio>
#include <exception>

#include "console/error_report.h"
#include "console/pc.h"
#include "editor/editor.h"
#include "host/terminal_host.h"

int main() {
  host::TerminalHost terminal;
  try {
    terminal.Start();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "verbed: %s\n", e.what());
    return 255;
  }
  int status = 0;
  std::string report;
  {
    console::Pc pc(terminal, ".", console::AdapterModel::ForClass(7));
    try {
      editor::Editor editor(pc);
      editor.RunEditor();
      pc.screen().ClearScreen();
      pc.EndProgram();
      terminal.Present(pc);
    } catch (const console::ErrorStop& stop) {
      report = stop.ReportLine();
      status = 255;
      try {
        console::ShowErrorStop(pc, stop);
      } catch (const std::exception&) {
        // The console itself failed; the report still reaches stderr below.
      }
    } catch (const std::bad_alloc&) {
      // Outside the editor's run (which makes this the error stop itself).
      const console::ErrorStop stop(console::messages::kOutOfMemory, editor::Editor::kOutOfMemoryStop);
      report = stop.ReportLine();
      status = 255;
      try {
        console::ShowErrorStop(pc, stop);
      } catch (const std::exception&) {
      }
    }
  }
  terminal.Stop();
  // The screen is gone with the terminal's alternate screen: say it again.
  if (!report.empty()) std::fprintf(stderr, "%s\n", report.c_str());
  return status;
}
