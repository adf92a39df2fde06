#include "tools/commands/data_check.h"

#include <map>
#include <string_view>

#include "editor/verb_order.h"
#include "tools/model/escaped_text.h"
#include "tools/model/unpadded_field.h"

namespace tools {
namespace {

class Checker {
 public:
  Checker(const DataImage& image, const Cp437Codec& codec) : image_(image), codec_(codec) {}

  std::vector<Finding> Run() {
    const auto& entries = image_.entries;
    // A blank last entry takes no part in the exit pass, so not in the order.
    std::size_t ordered = entries.size();
    if (ordered > 0 && editor::IsBlankVerb(entries.back().Verb)) --ordered;
    std::map<std::string_view, std::size_t> first_of;
    for (std::size_t i = 0; i < entries.size(); ++i) {
      const auto& r = entries[i];
      const auto number = static_cast<int64_t>(i + 1);
      NoteWindow(number, r);
      if (r.IsDeleted()) {
        Add(number, "marked deleted: " + Shown(r.Verb));
      } else if (const auto [it, fresh] = first_of.emplace(Unpadded(r.Verb), i); !fresh) {
        Add(number, "duplicate verb " + Shown(r.Verb) + " (also entry " + std::to_string(it->second + 1) + ")");
      }
      if (i > 0 && i < ordered && Before(r, entries[i - 1]))
        Add(number, "out of order: " + Shown(r.Verb) + " sorts before " + Shown(entries[i - 1].Verb) +
                        " of entry " + std::to_string(i));
    }
    if (!image_.tail.empty())
      Add(static_cast<int64_t>(entries.size() + 1),
          "trailing partial record of " + std::to_string(image_.tail.size()) + " bytes");
    return std::move(findings_);
  }

 private:
  void Add(int64_t entry, std::string message) { findings_.push_back({entry, std::move(message)}); }

  std::string Shown(const std::string& verb) const {
    // Appended, not added up: GCC 12 at -O3 warns falsely on "\"" + text.
    std::string shown = "\"";
    shown += EncodeTsvText(verb, codec_, TrailingBlanks::kDrop);
    shown += '"';
    return shown;
  }

  static bool Before(const editor::VerbRecord& a, const editor::VerbRecord& b) {
    if (a.IsDeleted() != b.IsDeleted()) return b.IsDeleted();
    return editor::CompareVerbs(a.Verb, b.Verb) < 0;
  }

  void NoteWindow(int64_t number, const editor::VerbRecord& r) {
    const auto notes = static_cast<int64_t>(image_.notes.size());
    const std::string start = std::to_string(r.NoteStart);
    const std::string length = std::to_string(r.NoteLength);
    if (r.NoteLength < 0) Add(number, "negative note length " + length);
    if (r.NoteStart < 0) {
      Add(number, "note start " + start + " lies before the notes file; the editor shows no note");
    } else if (r.NoteStart == 0) {
      if (r.NoteLength > 0) Add(number, "note length " + length + " without a note start; the editor shows no note");
    } else if (r.NoteLength > 0) {
      if (!DataImage::WindowLoads(r.NoteStart, image_.notes.size())) {
        Add(number, "note window at " + start + " is not loaded: the notes file has " + std::to_string(notes) +
                        " bytes and a window must start before its last byte");
      } else if (const int64_t end = int64_t{r.NoteStart} + r.NoteLength - 1; end > notes) {
        Add(number, "note window " + start + " to " + std::to_string(end) + " runs past the end of the notes file (" +
                        std::to_string(notes) + " bytes)");
      }
    }
  }

  const DataImage& image_;
  const Cp437Codec& codec_;
  std::vector<Finding> findings_;
};

}  // namespace

std::vector<Finding> CheckImage(const DataImage& image, const Cp437Codec& codec) {
  return Checker(image, codec).Run();
}

}  // namespace tools
