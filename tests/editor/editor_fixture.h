#pragma once
// A dictionary in a temporary folder, a headless PC with a key script, and
// the editor run on them.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "common/temp_folder.h"
#include "common/verb_entry.h"
#include "console/error_stop.h"
#include "console/headless_host.h"
#include "console/pc.h"
#include "editor/editor.h"
#include "editor/verb_record.h"

namespace editor_test {

using console::CharKey;
using console::ExtendedKey;
using console::PcKey;

inline PcKey F(int n) { return ExtendedKey(static_cast<uint8_t>(58 + n)); }
inline const PcKey kEnter = CharKey(13, 28);
inline const PcKey kBackspace = CharKey(8, 14);
inline const PcKey kEsc = CharKey(27, 1);
inline const PcKey kUp = ExtendedKey(72);
inline const PcKey kDown = ExtendedKey(80);
inline const PcKey kLeft = ExtendedKey(75);
inline const PcKey kRight = ExtendedKey(77);

using testing_support::Entry;

inline std::string Bytes(const std::vector<editor::VerbRecord>& entries) {
  std::string out;
  for (const auto& e : entries) {
    const auto b = e.Encode();
    out.append(b.begin(), b.end());
  }
  return out;
}

class EditorTest : public ::testing::Test {
 protected:
  void Store(const std::vector<editor::VerbRecord>& entries, const std::string& notes = "") {
    dir_.Write(editor::kVerbListFile, Bytes(entries));
    dir_.Write(editor::kNotesFile, notes);
  }

  // Runs the editor over the script; true when it ended by itself, false
  // when it was still waiting for a key when the script ran out.
  bool Run() {
    editor_.reset();
    pc_ = std::make_unique<console::Pc>(host_, dir_.path());
    editor_ = std::make_unique<editor::Editor>(*pc_);
    try {
      editor_->RunEditor();
      return true;
    } catch (const console::ScriptEnded&) {
      return false;
    }
  }
  // The error stop's message, or "" when the run ended without one.
  std::string RunExpectingStop() {
    try {
      Run();
    } catch (const console::ErrorStop& stop) {
      return stop.message();
    }
    return "";
  }

  void Keys(std::initializer_list<PcKey> keys) {
    for (const PcKey k : keys) host_.Add(k);
  }
  void Type(const std::string& text) { host_.Type(text); }

  std::string Row(int row) const { return pc_->RowText(row); }
  // Row text with trailing blanks removed.
  std::string Line(int row) const {
    std::string r = Row(row);
    while (!r.empty() && r.back() == ' ') r.pop_back();
    return r;
  }
  std::vector<editor::VerbRecord> Stored() const {
    const std::string bytes = dir_.Read(editor::kVerbListFile);
    std::vector<editor::VerbRecord> out;
    for (std::size_t at = 0; at + 96 <= bytes.size(); at += 96) {
      std::array<uint8_t, 96> b{};
      for (std::size_t i = 0; i < 96; ++i) b[i] = static_cast<uint8_t>(bytes[at + i]);
      out.push_back(editor::VerbRecord::Decode(b));
    }
    return out;
  }
  std::string Notes() const { return dir_.Read(editor::kNotesFile); }

  testing_support::TempFolder dir_;
  console::HeadlessHost host_;
  std::unique_ptr<console::Pc> pc_;
  std::unique_ptr<editor::Editor> editor_;
};

}  // namespace editor_test
