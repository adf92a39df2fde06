#include "console/error_report.h"

#include <chrono>
#include <thread>

#include "console/pc.h"

namespace console {

void ShowErrorStop(Pc& pc, const ErrorStop& stop) {
  TextConsole& screen = pc.screen();
  screen.LineBreak();
  screen.PrintPlain(stop.ReportLine());
  screen.LineBreak();
  if (pc.host().IsConsole()) {
    screen.LineBreak();
    screen.PrintPlain("Hit any key to return to system");
    // A short pause, and keys typed before the report was seen are dropped;
    // the report shows as the wait for a fresh key begins.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    pc.keyboard().FlushKeys();
    pc.keyboard().WaitForKey();
    pc.keyboard().FlushKeys();
    screen.LineBreak();
  }
  pc.EndProgram();
  pc.host().Present(pc);
}

}  // namespace console
