// The keyboard tells a host whether the program waits for text typed into a
// field (where a paste may go) or for a command or an answer.
#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "common/temp_folder.h"
#include "common/verb_entry.h"
#include "console/headless_host.h"
#include "console/pc.h"
#include "editor/editor.h"
#include "editor/editor_fixture.h"

namespace editor_test {
namespace {

// Gives one key per wait and notes, for each, whether text was asked for.
class RecordingHost : public console::HeadlessHost {
 public:
  explicit RecordingHost(std::initializer_list<PcKey> keys) : script_(keys) {}
  void PollKeys(console::KeyQueue&) override {}
  void WaitForKeys(const console::Pc& pc, console::KeyQueue& queue) override {
    if (script_.empty()) throw console::ScriptEnded();
    reading_text_.push_back(pc.keyboard().reading_text());
    queue.Push(script_.front());
    script_.pop_front();
  }

  std::vector<bool> reading_text_;

 private:
  std::deque<PcKey> script_;
};

TEST(TextEntryTest, OnlyTheFieldEditorWaitsForText) {
  struct Case {
    const char* what;
    std::initializer_list<PcKey> keys;
    std::vector<bool> reading_text;
  };
  const PcKey x = CharKey('x', 45);
  const PcKey n = CharKey('n', 49);
  const Case cases[] = {
      {"F1: the definition, then the save prompt", {F(1), x, kEnter, kEsc, n}, {false, true, true, false, false}},
      {"F2: the note", {F(2), x, kEsc, kEsc, n}, {false, true, true, false, false}},
      {"F3: the verb to look up", {F(3), x, kEnter, kEsc}, {false, true, true, false}},
      {"flags and quitting", {CharKey('c', 46), kEsc, n}, {false, false, false}},
  };
  for (const Case& c : cases) {
    testing_support::TempFolder dir;
    dir.Write(editor::kVerbListFile, Bytes({Entry("singen", 1, 0, 0, "to sing")}));
    dir.Write(editor::kNotesFile, "");
    RecordingHost host(c.keys);
    console::Pc pc(host, dir.path());
    editor::Editor editor(pc);
    editor.RunEditor();
    EXPECT_EQ(host.reading_text_, c.reading_text) << c.what;
    EXPECT_FALSE(pc.keyboard().reading_text()) << c.what;
  }
}

}  // namespace
}  // namespace editor_test
