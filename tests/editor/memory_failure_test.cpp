// A memory failure anywhere in the run ends through the error stop "Out of
// memory", shown on the screen like every other failure.
#include <algorithm>
#include <new>
#include <string>
#include <vector>

#include "console/error_report.h"
#include "editor_fixture.h"

namespace editor_test {
namespace {

// Runs out of memory at its first wait for a key (once the scripted keys are
// used up), as an allocation there would.
class MemoryFailingHost : public console::HeadlessHost {
 public:
  void WaitForKeys(const console::Pc& pc, console::KeyQueue& queue) override {
    if (!failed_ && keys_left() == 0) {
      failed_ = true;
      throw std::bad_alloc();
    }
    HeadlessHost::WaitForKeys(pc, queue);
  }

 private:
  bool failed_ = false;
};

TEST(MemoryFailureTest, IsTheErrorStopOutOfMemoryOnTheScreen) {
  struct Case {
    const char* where;
    std::vector<PcKey> keys;  // before the wait that fails
  };
  const Case cases[] = {
      {"browsing", {}},
      {"after paging", {kEnter}},
      {"in the field editor", {F(1)}},
      {"at the save prompt", {CharKey('a'), kEnter}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.where);
    testing_support::TempFolder dir;
    dir.Write(editor::kVerbListFile, Bytes({Entry("gehen"), Entry("singen")}));
    dir.Write(editor::kNotesFile, "");
    MemoryFailingHost host;
    host.SetConsole(true);
    for (const PcKey key : c.keys) host.Add(key);
    console::Pc pc(host, dir.path());
    editor::Editor editor(pc);
    std::string report;
    try {
      editor.RunEditor();
      ADD_FAILURE() << "no error stop";
    } catch (const console::ErrorStop& stop) {
      EXPECT_EQ(stop.message(), "Out of memory");
      report = stop.ReportLine();
      host.Type("tk");  // one key typed ahead, one to answer the key wait
      console::ShowErrorStop(pc, stop);
    }
    EXPECT_EQ(report, "Out of memory in module TORMALIX at address 1000:0001");
    std::vector<std::string> rows;
    for (int row = 1; row <= 24; ++row) {
      std::string text = pc.RowText(row);
      while (!text.empty() && text.back() == ' ') text.pop_back();
      rows.push_back(text);
    }
    // Written over what the rows showed, so a row may go on after it.
    const auto report_row = std::find_if(rows.begin(), rows.end(),
                                         [&](const std::string& row) { return row.starts_with(report); });
    ASSERT_NE(report_row, rows.end()) << "the report is not on the screen";
    ASSERT_LT(report_row + 2, rows.end());
    EXPECT_TRUE((report_row + 2)->starts_with("Hit any key to return to system")) << *(report_row + 2);
    EXPECT_EQ(host.keys_left(), 0u);
    EXPECT_EQ(dir.Read(editor::kVerbListFile), Bytes({Entry("gehen"), Entry("singen")}));
  }
}

}  // namespace
}  // namespace editor_test
