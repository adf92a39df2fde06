/*
 * Compares two dictionaries and prints what was added, removed or changed, as text or JSON. Each
 * side is read into a DataImage: from two folders, or from one folder's backups and its present
 * files. KeyEntries and DiffEntries turn the two images into a single list of changes, and both
 * the output and the exit status are drawn from that list.
 */
#include "tools/commands/diff_command.h"

#include <sys/stat.h>

#include <nlohmann/json.hpp>
#include <ostream>

#include "console/host_files.h"
#include "editor/verb_flags.h"
#include "editor/verb_record.h"
#include "tools/commands/entry_lines.h"
#include "tools/model/data_folder.h"
#include "tools/model/entry_diff.h"
#include "tools/model/pair_writer.h"
#include "tools/model/tool_error.h"

namespace tools {
namespace {

// Whether the notes backup was made in the same replace as the list backup:
// both names got their inode then.  The editor's pass later renews only the
// list backup, which leaves an older notes backup behind.
bool BackupsArePair(const std::string& folder) {
  struct stat list {};
  struct stat notes {};
  const std::string prefix = folder + "/";
  // If either backup is missing there is no pair, and the caller turns to the notes file itself.
  if (::lstat((prefix + kListBackup).c_str(), &list) != 0 || ::lstat((prefix + kNotesBackup).c_str(), &notes) != 0)
    return false;
  constexpr long kSlack = 2;  // seconds between the two renames of one replace
  // Compares change times, since a rename can leave the modification time of the content as it
  // was. The test is one-sided: with the list at 1000, notes at 998 or any later time pass and
  // notes at 997 do not.
  return notes.st_ctim.tv_sec + kSlack >= list.st_ctim.tv_sec;
}

// Gives only the new state, as a flag that changed must have had the other one before. The range
// test keeps a number outside the known flags from reaching FlagName.
std::string FlagChangeText(const FieldChange& change) {
  std::string text = change.field;
  if (change.flag >= 0 && change.flag < editor::kFlagCount) text += " (" + editor::FlagName(change.flag) + ")";
  return text + " " + change.to;
}

nlohmann::ordered_json EntryJson(const KeyedEntry& entry, const Cp437Codec& codec) {
  nlohmann::ordered_json json;
  // Cuts the padding. For an all-blank verb find_last_not_of returns npos, and npos + 1 wraps to
  // 0, so the result is empty; the erase on the definition below relies on the same wrap.
  json["verb"] = codec.ToUtf8(entry.key.verb.substr(0, entry.key.verb.find_last_not_of(' ') + 1));
  json["occurrence"] = entry.key.occurrence;
  json["letters"] = editor::FlagLetters(entry.flags());
  json["flags"] = entry.flags();
  std::string definition = entry.definition();
  definition.erase(definition.find_last_not_of(' ') + 1);
  json["definition"] = codec.ToUtf8(definition);
  json["note"] = codec.ToUtf8(entry.note);
  return json;
}

std::string DiffJson(const std::vector<EntryChange>& changes, const Cp437Codec& codec) {
  nlohmann::ordered_json json;
  // This key and the three arrays are made before the loop, so a reader finds them even when
  // nothing differs.
  json["same"] = changes.empty();
  json["added"] = nlohmann::ordered_json::array();
  json["removed"] = nlohmann::ordered_json::array();
  json["changed"] = nlohmann::ordered_json::array();
  for (const auto& change : changes) {
    if (change.kind == EntryChange::Kind::kAdded) json["added"].push_back(EntryJson(change.entry, codec));
    if (change.kind == EntryChange::Kind::kRemoved) json["removed"].push_back(EntryJson(change.entry, codec));
    if (change.kind != EntryChange::Kind::kChanged) continue;
    nlohmann::ordered_json changed = EntryJson(change.entry, codec);
    nlohmann::ordered_json fields = nlohmann::ordered_json::array();
    for (const auto& field : change.changes) {
      nlohmann::ordered_json one;
      one["field"] = field.field;
      if (field.flag >= 0) {
        // Flags become JSON booleans: the word "set" gives true, anything else false.
        one["from"] = field.from == "set";
        one["to"] = field.to == "set";
      } else {
        // The definition without its padding, as export gives it.
        const auto text = [&](std::string bytes) {
          // Only the definition is trimmed. Blanks at the end of a note are part of its text, and
          // a change in them has to stay visible.
          if (field.field == "definition") bytes.erase(bytes.find_last_not_of(' ') + 1);
          return codec.ToUtf8(bytes);
        };
        one["from"] = text(field.from);
        one["to"] = text(field.to);
      }
      fields.push_back(one);
    }
    changed["changes"] = fields;
    json["changed"].push_back(changed);
  }
  return json.dump(2) + "\n";
}

std::string TextOf(const std::vector<EntryChange>& changes, const Cp437Codec& codec) {
  std::string text;
  for (const auto& change : changes) {
    const std::string key = ShownKey(change.entry.key, codec);
    const std::string letters = ShownLetters(change.entry.flags());
    switch (change.kind) {
      case EntryChange::Kind::kAdded:
      case EntryChange::Kind::kRemoved:
        text += (change.kind == EntryChange::Kind::kAdded ? "+ " : "- ") + key + ": flags " + letters +
                ", definition " +
                QuotedField(change.entry.definition(), true, codec) + ", note " +
                QuotedField(change.entry.note, false, codec) + "\n";
        break;
      case EntryChange::Kind::kChanged:
        // Writes one line per changed field and repeats the key on each, so an entry with three
        // changes takes three lines that can each be read alone.
        for (const auto& field : change.changes) {
          text += "~ " + key + ": ";
          if (field.flag >= 0) text += FlagChangeText(field) + "\n";
          else
            text += field.field + " " + QuotedField(field.from, field.field == "definition", codec) + " -> " +
                    QuotedField(field.to, field.field == "definition", codec) + "\n";
        }
        break;
    }
  }
  return text;
}

DataImage ReadFolder(const std::string& folder) {
  console::HostFiles files(folder);
  DataFolder data(files, folder);
  return data.Read();
}

}  // namespace

DataImage ReadBackupPair(const std::string& folder) {
  console::HostFiles files(folder);
  DataFolder data(files, folder);
  const std::string list = data.ReadWhole(kListBackup);
  std::optional<std::string> notes;
  if (BackupsArePair(folder)) notes = data.ReadIfThere(kNotesBackup);
  // Reached without notes when the backups are not a pair, or when the notes backup was gone by
  // the time it was read.
  if (!notes) notes = data.ReadWhole(editor::kNotesFile);
  return DataImage::FromFiles(list, std::move(*notes));
}

// The same steps and text as RunDiff without JSON, for callers that already hold both images.
std::string DiffText(const DataImage& from, const DataImage& to, const Cp437Codec& codec) {
  return TextOf(DiffEntries(KeyEntries(from), KeyEntries(to)), codec);
}

int RunDiff(const std::vector<std::string>& folders, bool json, const Cp437Codec& codec, std::ostream& out) {
  // The list must hold at least one folder. With just one, folders[0] and folders.back() are the
  // same, so its backups are set against its own present files.
  const DataImage from = folders.size() == 1 ? ReadBackupPair(folders[0]) : ReadFolder(folders[0]);
  const DataImage to = ReadFolder(folders.back());
  const std::vector<EntryChange> changes = DiffEntries(KeyEntries(from), KeyEntries(to));
  out << (json ? DiffJson(changes, codec) : TextOf(changes, codec));
  if (!out.flush()) throw ToolError("write error on standard output");
  // Judged by the list of changes and not by the printed text, so both output forms give the same
  // status.
  return changes.empty() ? kExitOk : kExitFindings;
}

}  // namespace tools
