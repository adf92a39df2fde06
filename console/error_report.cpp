#include "console/error_report.h"

#include <chrono>
#include <exception>
#include <new>
#include <optional>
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

int RunWithErrorStop(Pc& pc, const std::function<void()>& body, std::string& report) {
  std::optional<ErrorStop> stop;
  try {
    body();
    return 0;
  } catch (const ErrorStop& caught) {
    stop = caught;
  } catch (const std::bad_alloc&) {
    // Whatever held the memory is unwound by now, so the report can be shown.
    stop.emplace(messages::kOutOfMemory, Location{0x1000, 0x0001});
  }
  report = stop->ReportLine();
  try {
    ShowErrorStop(pc, *stop);
  } catch (const std::exception&) {
    // The console itself failed; the caller still has the report line.
  }
  return 255;
}

}  // namespace console
