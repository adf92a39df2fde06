/*
 * Works out in memory what a replacement does to a dictionary, without touching a file. For each
 * entry that passes the filters, PlanReplace applies the pattern to the field as UTF-8, converts
 * the result back to code page 437, checks it against the editor's limits and puts it into a copy
 * of the pair. New verbs and definitions are set at once, while note edits are gathered and placed
 * together after the loop. Errors are collected instead of ending the work, so the caller can show
 * them together.
 */
#include "tools/commands/replace_plan.h"

#include <cstdint>
#include <limits>
#include <optional>
#include <span>

#include "editor/verb_order.h"
#include "tools/model/note_edits.h"
#include "tools/model/unpadded_field.h"

namespace tools {
namespace {

// 32767, the largest int16_t. Misfit's message spells the number out, so the two must agree.
constexpr std::size_t kLongestNote = static_cast<std::size_t>(std::numeric_limits<int16_t>::max());

const char* FieldName(ReplaceField field) {
  switch (field) {
    case ReplaceField::kVerb: return "verb";
    case ReplaceField::kDefinition: return "definition";
    case ReplaceField::kNote: return "note";
  }
  return "";
}

// Uses the entry's number and verb from before the change, so the message points to what the user
// finds in the file on disk.
std::string EntryName(const ReplaceChange& change, ReplaceField field, const Cp437Codec& codec) {
  std::string name = "entry ";
  name += std::to_string(change.entry);
  name += " (";
  name += codec.ToUtf8(change.verb);
  name += "): ";
  name += FieldName(field);
  name += ": ";
  return name;
}

// What the new text breaks of the editor's limits; empty when it fits.
std::string Misfit(const ReplaceChange& change, ReplaceField field) {
  // Sizes are in code page 437 bytes, one for each character: a verb of 24 bytes fits, one of 25
  // is refused. The old verb may be blank and its text empty; index 0 of an empty string reads as
  // a zero byte, so it counts as not marked deleted.
  const std::string& text = change.new_text;
  switch (field) {
    case ReplaceField::kVerb:
      if (Unpadded(text).empty()) return "would be empty";
      if (text.size() > editor::VerbRecord::kVerbSize)
        return std::to_string(text.size()) + " characters, more than the 24 of the verb field";
      // The mark is the editor's own: a replacement neither sets nor clears it.
      if ((text[0] == editor::VerbRecord::kDeletedMark) != (change.old_text[0] == editor::VerbRecord::kDeletedMark))
        return change.old_text[0] == editor::VerbRecord::kDeletedMark
                   ? "would lose the ~ that marks the entry deleted"
                   : "would begin with ~, which marks an entry deleted";
      return {};
    case ReplaceField::kDefinition:
      if (text.size() > editor::VerbRecord::kDefinitionSize)
        return std::to_string(text.size()) + " characters, more than the 64 of the definition field";
      return {};
    case ReplaceField::kNote:
      if (text.size() > kLongestNote) return std::to_string(text.size()) + " characters, more than the 32767 a note holds";
      return {};
  }
  return {};
}

bool Chosen(const EntryFilters& filters, const editor::VerbRecord& record, const std::string& note,
            const Cp437Codec& codec) {
  // A filter that is not set lets the entry pass, and those that are set must all agree. The text
  // filter is content with a match in either the definition or the note.
  if (filters.deleted && record.IsDeleted() != *filters.deleted) return false;
  if (filters.flags && !filters.flags->Matches(record.Flags)) return false;
  if (filters.verb && !filters.verb->Matches(codec.ToUtf8(Unpadded(record.Verb)))) return false;
  if (filters.text && !filters.text->Matches(codec.ToUtf8(Unpadded(record.Definition))) &&
      !filters.text->Matches(codec.ToUtf8(note)))
    return false;
  return true;
}

// The exit pass's order; a blank last entry keeps its place, as there.
void SortForLookup(DataImage& image) {
  // With 5 entries of which the last is blank, 4 are sorted and the blank one stays at the end.
  std::size_t count = image.entries.size();
  if (count > 0 && editor::IsBlankVerb(image.entries.back().Verb)) --count;
  if (count > static_cast<std::size_t>(std::numeric_limits<int16_t>::max())) return;  // more than the editor takes
  // The sort works on the list file's raw bytes, so the entries are written out, sorted in place
  // and read back. The notes pass through unchanged, as each record carries its own NoteStart
  // along. The count check above keeps the cast to int16_t in range.
  std::string list = image.VerbListBytes();
  editor::SortForExitPass(std::span<uint8_t>(reinterpret_cast<uint8_t*>(list.data()), list.size()),
                          static_cast<int16_t>(count));
  image = DataImage::FromFiles(list, std::move(image.notes));
}

}  // namespace

ReplacePlan PlanReplace(const DataImage& before, const EntryFilters& filters, const ReplacePattern& pattern,
                        ReplaceField field, const Cp437Codec& codec) {
  ReplacePlan plan;
  // All edits go into this copy. `before` stays as it was, so each entry is filtered and matched
  // on its old text.
  plan.image = before;
  DataImage& image = plan.image;
  std::vector<NoteEdit> note_edits;
  // For each item of note_edits, the index of its change in plan.changes, needed to name an edit
  // that finds no room. The two lists differ in their numbering: edits are counted by order,
  // entries by position.
  std::vector<std::size_t> change_of_edit;
  for (std::size_t i = 0; i < before.entries.size(); ++i) {
    const editor::VerbRecord& record = before.entries[i];
    const std::string note = before.NoteOf(record);
    if (!Chosen(filters, record, note, codec)) continue;
    std::string old_text;
    switch (field) {
      case ReplaceField::kVerb: old_text = std::string(Unpadded(record.Verb)); break;
      case ReplaceField::kDefinition: old_text = std::string(Unpadded(record.Definition)); break;
      case ReplaceField::kNote: old_text = note; break;
    }
    const std::optional<std::string> replaced = pattern.Apply(codec.ToUtf8(old_text));
    // No match leaves the entry out of `matched`. A match that gives the same text is counted
    // there but is not recorded as a change.
    if (!replaced) continue;
    ++plan.matched;
    ReplaceChange change;
    change.entry = i + 1;
    change.verb = std::string(Unpadded(record.Verb));
    change.old_text = std::move(old_text);
    std::string error;
    // The replacement may bring in characters that code page 437 does not have. The entry then
    // gets an error and no change, though it still counts as matched.
    const std::optional<std::string> bytes = codec.FromUtf8(*replaced, error);
    if (!bytes) {
      plan.errors.push_back(EntryName(change, field, codec) + error);
      continue;
    }
    change.new_text = *bytes;
    if (change.new_text == change.old_text) continue;
    if (const std::string misfit = Misfit(change, field); !misfit.empty()) {
      plan.errors.push_back(EntryName(change, field, codec) + misfit);
      continue;
    }
    editor::VerbRecord& target = image.entries[i];
    if (field == ReplaceField::kVerb) target.SetVerb(change.new_text);
    if (field == ReplaceField::kDefinition) target.SetDefinition(change.new_text);
    if (field == ReplaceField::kNote) {
      note_edits.push_back({i, change.new_text});
      // Taken before the change is added below, so the current size is the index it is about to
      // get.
      change_of_edit.push_back(plan.changes.size());
    }
    plan.changes.push_back(std::move(change));
  }
  // For a verb or definition replacement note_edits is empty here.
  const NoteEditResult placed = PlaceNoteEdits(image, note_edits);
  for (const std::size_t e : placed.unplaced)
    plan.errors.push_back(EntryName(plan.changes[change_of_edit[e]], field, codec) +
                          "the notes file would grow past 2147483647 bytes");
  // These are positions of entries, not of edits, so there is no change to look up by them. One is
  // made up with just the number and the old verb that EntryName needs.
  for (const std::size_t i : placed.disturbed) {
    ReplaceChange shown;
    shown.entry = i + 1;
    shown.verb = std::string(Unpadded(before.entries[i].Verb));
    plan.errors.push_back(EntryName(shown, field, codec) +
                          "its window reaches past the end of the notes file, where the changed notes go, and would "
                          "show them; shorten the window in the editor first");
  }
  // Sorting comes last because it moves entries: until here index i means the same entry in
  // `image` and in `before`. Without a changed verb the list keeps the order it had, even if that
  // was not the sorted one.
  if (field == ReplaceField::kVerb && !plan.changes.empty()) {
    SortForLookup(image);
    plan.resorted = true;
  }
  return plan;
}

}  // namespace tools
