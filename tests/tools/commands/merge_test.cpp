// merge: the three-way cases field by field, random edits on two sides
// against a model of what each side did, and the command on folders (the
// pair written with its backups, the conflicts kept and shown again).
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "console/folder_lock.h"
#include "console/host_files.h"
#include "editor/verb_order.h"
#include "tests/tools/tool_fixture.h"
#include "tools/commands/merge_command.h"
#include "tools/model/keyed_entries.h"

namespace {

using testing_support::TempFolder;
using tools::DataImage;
using tools_test::Entry;
using tools_test::Image;
using tools_test::RunTool;

// An entry with its note as text; MakeImage puts the notes in a file.
struct Spec {
  // Verb and definition are written without padding. Trailing blanks would not survive the way
  // through an image, since SpecsOf cuts them.
  std::string verb;
  int16_t flags = 0;
  std::string definition;
  // An empty text means no note: the record then keeps a start and length of 0.
  std::string note;
};

// The notes are laid out in `order` (different on each side, so that a
// merge must go by the text and not by the windows).
DataImage MakeImage(const std::vector<Spec>& specs, const std::string& filler = "") {
  DataImage image;
  // The filler shifts every window: behind "ours:" the first note starts at 6 instead of 1.
  image.notes = filler;
  for (const auto& spec : specs) {
    auto record = Entry(spec.verb, spec.flags, 0, 0, spec.definition);
    if (!spec.note.empty()) {
      // Starts count from 1 and must be taken before the text is appended. After that the size
      // would point past the note.
      record.NoteStart = static_cast<int32_t>(image.notes.size() + 1);
      // The length field has 16 bits with a sign, so a note given here may be at most 32767 bytes
      // long.
      record.NoteLength = static_cast<int16_t>(spec.note.size());
      image.notes += spec.note;
    }
    image.entries.push_back(record);
  }
  // One byte behind the last note, which no window covers. It also keeps the notes from being
  // empty when no entry has one.
  image.notes += "\n";
  return image;
}

// The way back from an image to plain texts, with windows resolved and padding cut. Two images
// whose notes lie in different places give equal specs when their texts agree.
std::vector<Spec> SpecsOf(const DataImage& image) {
  std::vector<Spec> specs;
  for (const auto& entry : tools::KeyEntries(image)) {
    std::string definition = entry.definition();
    // For a field of blanks only, find_last_not_of returns npos, and npos + 1 is 0, so the whole
    // string is erased.
    definition.erase(definition.find_last_not_of(' ') + 1);
    std::string verb = entry.key.verb;
    verb.erase(verb.find_last_not_of(' ') + 1);
    specs.push_back({verb, entry.flags(), definition, entry.note});
  }
  return specs;
}

// Spec has no comparison of its own. Comparing these texts serves instead, and on a failure
// GoogleTest shows the lines that differ.
std::string Show(const std::vector<Spec>& specs) {
  std::string text;
  for (const auto& spec : specs)
    text += spec.verb + "|" + std::to_string(spec.flags) + "|" + spec.definition + "|" + spec.note + "\n";
  return text;
}

// Turns the conflicts into names such as "gehen#1:definition": verb, occurrence counted from 1,
// and field. A kept edit is named too, so the tests can tell it from a real conflict.
std::set<std::string> ConflictFields(const tools::PairMerge& merged) {
  std::set<std::string> fields;
  for (const auto& conflict : merged.conflicts) {
    std::string verb = conflict.key.verb;
    verb.erase(verb.find_last_not_of(' ') + 1);
    // A kept edit is reported but is no conflict.
    fields.insert(verb + "#" + std::to_string(conflict.key.occurrence) + ":" +
                  (tools::IsConflict(conflict) ? conflict.field : "kept edit"));
  }
  // ConflictCount must agree with the names gathered. As a set drops duplicates, this also fails
  // if one field is reported twice.
  EXPECT_EQ(tools::ConflictCount(merged.conflicts),
            static_cast<std::size_t>(std::count_if(fields.begin(), fields.end(), [](const std::string& field) {
              return !field.ends_with(":kept edit");
            })));
  return fields;
}

struct ThreeWayCase {
  const char* name;
  std::vector<Spec> base, ours, theirs;
  // Listed in the order in which the merge writes the entries, not in the order of any input:
  // "added on theirs" expects gehen before sein.
  std::vector<Spec> expected;
  std::set<std::string> conflicts;
};

const Spec kGehen{"gehen", 1 | 4, "to go", "strong"};

// Returns a changed copy. A null pointer keeps the field, while "" empties it, which is how a note
// is removed. The texts are copied at once, so a caller may pass the c_str() of a temporary.
Spec With(Spec spec, int16_t flags, const char* definition = nullptr, const char* note = nullptr) {
  spec.flags = flags;
  if (definition) spec.definition = definition;
  if (note) spec.note = note;
  return spec;
}

TEST(MergeTest, ThreeWayCasesFieldByField) {
  const Spec sein{"sein", 2, "to be", ""};
  // "different flags": base 5 (A C), ours 13 adds D, theirs 4 clears A, and the merge gives 12 (C
  // D). In the case of the longest note, each side has one line of 20000 bytes. Both together
  // would make 40003 bytes, more than 32767, so ours is kept and the note is a conflict. A changed
  // verb is a changed key, and so counts as one entry deleted and another added.
  const std::vector<ThreeWayCase> cases = {
      {"nothing changed", {kGehen, sein}, {kGehen, sein}, {kGehen, sein}, {kGehen, sein}, {}},
      {"flag set on ours only", {kGehen}, {With(kGehen, 1 | 4 | 8)}, {kGehen}, {With(kGehen, 1 | 4 | 8)}, {}},
      {"flag cleared on theirs only", {kGehen}, {kGehen}, {With(kGehen, 4)}, {With(kGehen, 4)}, {}},
      {"different flags of one entry", {kGehen}, {With(kGehen, 1 | 4 | 8)}, {With(kGehen, 4)}, {With(kGehen, 4 | 8)}, {}},
      {"the same flag change on both", {kGehen}, {With(kGehen, 1)}, {With(kGehen, 1)}, {With(kGehen, 1)}, {}},
      {"flag bit 15 kept apart", {kGehen}, {With(kGehen, static_cast<int16_t>(0x8005))}, {With(kGehen, 1)},
       {With(kGehen, static_cast<int16_t>(0x8001))}, {}},
      {"definition on one side, note on the other", {kGehen}, {With(kGehen, 5, "to walk")},
       {With(kGehen, 5, nullptr, "irregular")}, {With(kGehen, 5, "to walk", "irregular")}, {}},
      {"the same definition on both", {kGehen}, {With(kGehen, 5, "to walk")}, {With(kGehen, 5, "to walk")},
       {With(kGehen, 5, "to walk")}, {}},
      {"definition changed two ways", {kGehen}, {With(kGehen, 5, "to walk")}, {With(kGehen, 5, "to leave")},
       {With(kGehen, 5, "to walk")}, {"gehen#1:definition"}},
      {"note changed two ways, flags merged", {kGehen}, {With(kGehen, 5 | 8, nullptr, "A")},
       {With(kGehen, 4, nullptr, "B")}, {With(kGehen, 4 | 8, nullptr, "A")}, {"gehen#1:note"}},
      {"different lines of a note on the two sides", {With(kGehen, 5, nullptr, "ging\ngegangen\nstark")},
       {With(kGehen, 5, nullptr, "GING\ngegangen\nstark")}, {With(kGehen, 5, nullptr, "ging\ngegangen\nunregular")},
       {With(kGehen, 5, nullptr, "GING\ngegangen\nunregular")}, {}},
      {"neighbouring lines of a note", {With(kGehen, 5, nullptr, "ging\ngegangen\nstark")},
       {With(kGehen, 5, nullptr, "GING\ngegangen\nstark")}, {With(kGehen, 5, nullptr, "ging\nGEGANGEN\nstark")},
       {With(kGehen, 5, nullptr, "GING\ngegangen\nstark")}, {"gehen#1:note"}},
      // Each side's note fits a window, the two merged would not.
      {"note lines merged past the longest note", {With(kGehen, 5, nullptr, "a\nb\nc")},
       {With(kGehen, 5, nullptr, (std::string(20000, 'x') + "\nb\nc").c_str())},
       {With(kGehen, 5, nullptr, ("a\nb\n" + std::string(20000, 'y')).c_str())},
       {With(kGehen, 5, nullptr, (std::string(20000, 'x') + "\nb\nc").c_str())}, {"gehen#1:note"}},
      {"note removed on one side", {kGehen}, {With(kGehen, 5, nullptr, "")}, {kGehen}, {With(kGehen, 5, nullptr, "")}, {}},
      {"deleted on ours, unchanged on theirs", {kGehen, sein}, {sein}, {kGehen, sein}, {sein}, {}},
      {"marked deleted counts as deleted", {kGehen, sein}, {{"~gehen", 5, "to go", "strong"}, sein}, {kGehen, sein},
       {sein}, {}},
      {"deleted on both", {kGehen, sein}, {sein}, {sein}, {sein}, {}},
      {"deleted on ours, edited on theirs", {kGehen, sein}, {sein}, {With(kGehen, 5, "to walk"), sein},
       {With(kGehen, 5, "to walk"), sein}, {"gehen#1:kept edit"}},
      {"edited on ours, deleted on theirs", {kGehen}, {With(kGehen, 7)}, {}, {With(kGehen, 7)}, {"gehen#1:kept edit"}},
      {"added on theirs", {sein}, {sein}, {sein, kGehen}, {kGehen, sein}, {}},
      {"added on both the same", {sein}, {kGehen, sein}, {sein, kGehen}, {kGehen, sein}, {}},
      {"added on both with the same verb, different fields", {}, {kGehen}, {With(kGehen, 4 | 16, "to leave")},
       {kGehen}, {"gehen#1:flag A", "gehen#1:flag E", "gehen#1:definition"}},
      {"verb changed on one side, edited on the other", {kGehen}, {{"Gehen", 5, "to go", "strong"}},
       {With(kGehen, 5, nullptr, "irregular")},
       {{"Gehen", 5, "to go", "strong"}, With(kGehen, 5, nullptr, "irregular")}, {"gehen#1:kept edit"}},
      {"verb changed on one side only", {kGehen, sein}, {kGehen, {"seyn", 2, "to be", ""}}, {kGehen, sein},
       {kGehen, {"seyn", 2, "to be", ""}}, {}},
      {"second entry of a verb is its own", {kGehen, With(kGehen, 4, "to fare")},
       {kGehen, With(kGehen, 4 | 8, "to fare")}, {With(kGehen, 5, "to walk"), With(kGehen, 4, "to fare")},
       {With(kGehen, 5, "to walk"), With(kGehen, 4 | 8, "to fare")}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The fillers differ in length, so an unchanged note has a different start on each side. A
    // merge that compared starts would report changes where there are none.
    const tools::PairMerge merged = tools::MergePairs(MakeImage(c.base), MakeImage(c.ours, "ours:"),
                                                      MakeImage(c.theirs, "theirs, longer:"));
    EXPECT_EQ(Show(SpecsOf(merged.image)), Show(c.expected));
    EXPECT_EQ(ConflictFields(merged), c.conflicts);
  }
}

// The model: each side's edits, recorded as they are made, say what the
// merge must give; where both sides touched one field, a conflict.
TEST(MergeTest, RandomEditsOnTwoSidesMergeAsTheModelSays) {
  // A fixed seed, so that a failing round can be run again with the same edits.
  std::mt19937 random(20261226);
  // Few names for up to twelve entries, so verbs repeat and occurrences matter. Two of them differ
  // only in the case of a letter, and one begins with a byte above 0x7F.
  const std::vector<std::string> verbs = {"gehen", "Gehen", "sein", "haben", "kommen", "a", "\x84rgern", "zz"};
  for (int round = 0; round < 200; ++round) {
    SCOPED_TRACE(round);
    std::uniform_int_distribution<std::size_t> pick(0, verbs.size() - 1);
    std::vector<Spec> base;
    const int size = std::uniform_int_distribution<int>(0, 12)(random);
    for (int i = 0; i < size; ++i)
      base.push_back({verbs[pick(random)], static_cast<int16_t>(random()), "def " + std::to_string(i),
                      random() % 3 == 0 ? "" : "note " + std::to_string(i)});
    // Keys as the merge sees them: the n-th entry of a verb.
    std::vector<std::pair<std::string, int>> keys;
    std::map<std::string, int> seen;
    // For gehen, sein, gehen this gives the occurrences 1, 1, 2. When the loop ends, seen holds
    // the total for each verb, and edit uses it to spare repeated verbs from deletion.
    for (const auto& spec : base) keys.emplace_back(spec.verb, ++seen[spec.verb]);

    // The three vectors run in step with the base. Entries added later lengthen specs alone, so an
    // index from base.size() on must not be used with deleted or touched.
    struct Side {
      std::vector<Spec> specs;
      std::vector<bool> deleted;
      std::vector<std::set<std::string>> touched;  // fields changed, by entry
    };
    auto edit = [&](const char* tag) {
      Side side{base, std::vector<bool>(base.size()), std::vector<std::set<std::string>>(base.size())};
      for (std::size_t i = 0; i < base.size(); ++i) {
        // One draw decides: 0 deletes, 1 flips a flag, 2 changes the definition, 3 the note, 4 a
        // flag and the definition, and 5 to 7 leave the entry alone. A deleted entry is therefore
        // never an edited one on the same side.
        const int what = static_cast<int>(random() % 8);
        Spec& spec = side.specs[i];
        // Deleting one of two entries of a verb renumbers the other: the
        // table above has that case.
        if (what == 0 && seen[base[i].verb] == 1) side.deleted[i] = true;
        if (what == 1 || what == 4) {
          const int bit = static_cast<int>(random() % 16);
          // Flipping the bit makes sure that it differs from the base, so a recorded touch stands
          // for a real change.
          spec.flags = static_cast<int16_t>(spec.flags ^ (1 << bit));
          side.touched[i].insert("flag" + std::to_string(bit));
        }
        if (what == 2 || what == 4) {
          // Now and then both sides make the same change.
          spec.definition += random() % 4 == 0 ? std::string(" same") : std::string(" ") + tag;
          side.touched[i].insert("definition");
        }
        if (what == 3) {
          spec.note = random() % 4 == 0 ? std::string("same note") : std::string(tag) + " note";
          // Recorded only if the text differs from the base, because a merge cannot see an edit
          // that changes nothing.
          if (spec.note != base[i].note) side.touched[i].insert("note");
        }
      }
      return side;
    };
    const Side ours = edit("ours");
    const Side theirs = edit("theirs");

    std::vector<Spec> expected;
    std::set<std::string> conflicts;
    for (std::size_t i = 0; i < base.size(); ++i) {
      // The same form as ConflictFields builds, so that the two sets can be compared directly.
      const std::string key = keys[i].first + "#" + std::to_string(keys[i].second) + ":";
      const bool ours_edited = !ours.touched[i].empty() && !ours.deleted[i];
      const bool theirs_edited = !theirs.touched[i].empty() && !theirs.deleted[i];
      if (ours.deleted[i] || theirs.deleted[i]) {
        // Deleted on both sides, or on one with the other unedited, the entry is gone. If the
        // other side edited it, the edit wins and is reported.
        if (ours.deleted[i] && theirs.deleted[i]) continue;
        if (!ours_edited && !theirs_edited) continue;
        expected.push_back(ours.deleted[i] ? theirs.specs[i] : ours.specs[i]);
        conflicts.insert(key + "kept edit");
        continue;
      }
      Spec merged = base[i];
      // A bit flipped on both sides is the same change, made once.
      merged.flags = static_cast<int16_t>(base[i].flags ^ ((base[i].flags ^ ours.specs[i].flags) |
                                                           (base[i].flags ^ theirs.specs[i].flags)));
      // Goes through both text fields by pointer to member. The notes here are single lines, so
      // two different changes cannot be merged line by line and comparing the whole field is a
      // fair model.
      for (const auto& [field, value] : {std::pair{"definition", &Spec::definition}, {"note", &Spec::note}}) {
        const bool o = ours.touched[i].count(field) > 0, t = theirs.touched[i].count(field) > 0;
        if (o) merged.*value = ours.specs[i].*value;
        else if (t) merged.*value = theirs.specs[i].*value;
        // Both sides may have made the same change, such as " same" added to the definition. That
        // is no conflict, although both touched the field.
        if (o && t && ours.specs[i].*value != theirs.specs[i].*value) conflicts.insert(key + field);
      }
      expected.push_back(merged);
    }
    // Added on each side; a verb now and then added on both.
    auto adds = [&](Side& side, const char* tag) {
      const int count = static_cast<int>(random() % 3);
      // The tag is part of the verb, so "new o0" and "new t0" cannot meet. An entry added on both
      // sides is made separately below.
      for (int i = 0; i < count; ++i) side.specs.push_back({std::string("new ") + tag + std::to_string(i), 4, tag, tag});
    };
    // Copies, because the model above reads the sides as they were before the additions.
    Side ours_added = ours, theirs_added = theirs;
    adds(ours_added, "o");
    adds(theirs_added, "t");
    for (std::size_t i = base.size(); i < ours_added.specs.size(); ++i) expected.push_back(ours_added.specs[i]);
    for (std::size_t i = base.size(); i < theirs_added.specs.size(); ++i) expected.push_back(theirs_added.specs[i]);
    const bool twice = random() % 5 == 0;
    if (twice) {
      ours_added.specs.push_back({"both", 4, "same", "same"});
      theirs_added.specs.push_back({"both", 4, "same", "same"});
      // Added alike on both sides, the entry is expected once and without a conflict.
      expected.push_back({"both", 4, "same", "same"});
    }

    // A side's file: deleted entries cut or marked, the rest in file order.
    auto image = [&](const Side& side, std::size_t extra) {
      std::vector<Spec> specs;
      for (std::size_t i = 0; i < side.specs.size(); ++i) {
        if (i < base.size() && side.deleted[i]) {
          // Half of the deletions leave a marked entry with its other fields blank, the other half
          // leave nothing. The merge has to treat both alike.
          if (random() % 2 == 0) specs.push_back({"~" + side.specs[i].verb, 0, "", ""});
          continue;
        }
        specs.push_back(side.specs[i]);
      }
      // Between 0 and 4 dots in front move the windows of this side against the base.
      return MakeImage(specs, std::string(extra, '.'));
    };
    const tools::PairMerge merged =
        tools::MergePairs(MakeImage(base), image(ours_added, random() % 5), image(theirs_added, random() % 5));

    // Expected in the order the merge writes: the exit pass's, ties by bytes,
    // then by occurrence (kept in file order by a stable sort).
    std::stable_sort(expected.begin(), expected.end(), [](const Spec& a, const Spec& b) {
      // The comparison gets the verbs padded to 24 bytes, as records hold them. If it finds two of
      // them equal, the plain bytes decide.
      const int order = editor::CompareVerbs(editor::VerbRecord::FitField(a.verb, 24), editor::VerbRecord::FitField(b.verb, 24));
      return order != 0 ? order < 0 : a.verb < b.verb;
    });
    EXPECT_EQ(Show(SpecsOf(merged.image)), Show(expected));
    EXPECT_EQ(ConflictFields(merged), conflicts);
    // Marked entries may come in from either side, but none may be written out.
    for (const auto& record : merged.image.entries) EXPECT_FALSE(record.IsDeleted());
  }
}

TEST(MergeTest, CommandWritesOutWithBackupsAndKeepsTheConflicts) {
  TempFolder base, ours, theirs;
  tools_test::WriteFiles(base, MakeImage({kGehen, {"sein", 2, "to be", ""}}));
  tools_test::WriteFiles(ours, MakeImage({With(kGehen, 5, "to walk"), {"sein", 2 | 8, "to be", ""}}));
  tools_test::WriteFiles(theirs, MakeImage({With(kGehen, 5, "to leave"), {"sein", 2, "to be", "irregular"}}));
  // Kept from before the run, since the merge writes into ours when no -o is given. The backups
  // are compared with these.
  const std::string old_list = ours.Read(editor::kVerbListFile);
  const std::string old_notes = ours.Read(editor::kNotesFile);

  const auto result = RunTool({"merge", base.path(), ours.path(), theirs.path()});
  EXPECT_EQ(result.status, 1) << result.err;
  EXPECT_NE(result.out.find("gehen: definition changed both ways: base \"to go\", ours \"to walk\", theirs \"to leave\"; ours kept"),
            std::string::npos)
      << result.out;
  EXPECT_EQ(ours.Read("verblist.vrb.bak"), old_list);
  EXPECT_EQ(ours.Read("Verbnote.vrb.bak"), old_notes);
  const DataImage written = DataImage::FromFiles(ours.Read(editor::kVerbListFile), ours.Read(editor::kNotesFile));
  // gehen keeps the definition of ours because of the conflict. sein had no conflict and takes
  // flag D from ours and the note from theirs.
  EXPECT_EQ(Show(SpecsOf(written)), Show({With(kGehen, 5, "to walk"), {"sein", 2 | 8, "to be", "irregular"}}));
  EXPECT_EQ(RunTool({"-C", ours.path(), "check"}).status, 0);

  const auto shown = RunTool({"-C", ours.path(), "conflicts"});
  EXPECT_EQ(shown.status, 1);
  // The first line of the merge's output is the conflict itself. The conflicts command must repeat
  // exactly that line, and nothing of the summary after it.
  EXPECT_EQ(shown.out, result.out.substr(0, result.out.find('\n') + 1));

  // A clean merge into another folder removes nothing of ours and leaves
  // no conflicts file there.
  TempFolder out;
  // With the base given as ours too, only theirs has changes. The result must equal theirs, which
  // the diff below confirms with status 0.
  const auto clean = RunTool({"merge", "-o", out.path(), base.path(), base.path(), theirs.path()});
  EXPECT_EQ(clean.status, 0) << clean.err;
  EXPECT_FALSE(out.Exists("verbtool-merge.conflicts"));
  EXPECT_EQ(RunTool({"-C", out.path(), "conflicts"}).status, 0);
  EXPECT_EQ(RunTool({"diff", theirs.path(), out.path()}).status, 0);
}

TEST(MergeTest, AKeptEditIsReportedAndListedButTheMergeIsClean) {
  TempFolder base, ours, theirs;
  const Spec sein{"sein", 2, "to be", ""};
  tools_test::WriteFiles(base, MakeImage({kGehen, sein}));
  tools_test::WriteFiles(ours, MakeImage({sein}));
  tools_test::WriteFiles(theirs, MakeImage({With(kGehen, 5, "to walk"), With(sein, 2 | 8)}));
  const auto result = RunTool({"merge", base.path(), ours.path(), theirs.path()});
  // A kept edit alone does not raise the status to 1, and the same holds for the conflicts command
  // further down.
  EXPECT_EQ(result.status, 0) << result.err;
  // Flags are shown by letter: 5 is A and C. An entry is written as letters, definition and note,
  // with bars between them.
  const std::string line =
      "gehen: entry deleted in ours, edited in theirs: base \"AC | to go | strong\", ours (deleted), theirs \"AC | "
      "to walk | strong\"; the edit kept\n";
  EXPECT_EQ(result.out.substr(0, result.out.find('\n') + 1), line);
  EXPECT_NE(result.out.find("1 edit of an entry deleted on the other side kept; listed in"), std::string::npos)
      << result.out;
  EXPECT_EQ(result.out.find("ours kept"), std::string::npos) << result.out;
  const DataImage written = DataImage::FromFiles(ours.Read(editor::kVerbListFile), ours.Read(editor::kNotesFile));
  EXPECT_EQ(Show(SpecsOf(written)), Show({With(kGehen, 5, "to walk"), With(sein, 2 | 8)}));
  const auto shown = RunTool({"-C", ours.path(), "conflicts"});
  EXPECT_EQ(shown.status, 0);
  EXPECT_EQ(shown.out, line);
}

TEST(MergeTest, TroubleIsExitTwoAndWritesNothing) {
  TempFolder base, ours, theirs;
  tools_test::WriteFiles(base, MakeImage({kGehen}));
  tools_test::WriteFiles(ours, MakeImage({kGehen}));
  tools_test::WriteFiles(theirs, MakeImage({kGehen, {"sein", 2, "to be", ""}}));
  const std::string list = ours.Read(editor::kVerbListFile);
  // A folder that does not exist and a missing third folder are both status 2, apart from the 1
  // that stands for conflicts.
  EXPECT_EQ(RunTool({"merge", base.path(), ours.path(), base.path() + "/missing"}).status, 2);
  EXPECT_EQ(RunTool({"merge", base.path(), ours.path()}).status, 2);
  {
    // An editor (or another writer) has OUT open.
    console::HostFiles holder(ours.path());
    // The block keeps the holder alive while the merge runs, so the lock is in force. The
    // assertion makes sure it was really taken, or the run below would prove nothing.
    ASSERT_EQ(console::LockFolder(holder), console::FolderLockResult::kHeld);
    const auto locked = RunTool({"merge", base.path(), ours.path(), theirs.path()});
    EXPECT_EQ(locked.status, 2);
    EXPECT_NE(locked.err.find("in use by another program"), std::string::npos) << locked.err;
  }
  EXPECT_EQ(ours.Read(editor::kVerbListFile), list);
  // A backup would be the first trace of a write that had begun, so its absence is checked besides
  // the unchanged list.
  EXPECT_FALSE(ours.Exists("verblist.vrb.bak"));
}

}  // namespace
