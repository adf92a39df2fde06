// Finding a typed verb's entry, and appending it when no entry holds it.
#include "editor/verb_lookup.h"

#include <cstdio>

#include "editor/data_files.h"
#include "editor_fixture.h"

namespace editor_test {
namespace {

std::vector<editor::VerbRecord> Numbered(int count) {
  std::vector<editor::VerbRecord> entries;
  char verb[16];
  for (int i = 1; i <= count; ++i) {
    std::snprintf(verb, sizeof verb, "v%03d", i);
    entries.push_back(Entry(verb));
  }
  return entries;
}

struct LookupCase {
  std::string name;
  std::vector<editor::VerbRecord> list;
  std::string typed;
  int16_t want_entry;
  std::size_t want_count;        // records afterwards
  std::vector<int16_t> probes;   // of the binary search; empty: not checked
};

void PrintTo(const LookupCase& c, std::ostream* os) { *os << c.name; }

class VerbLookupTest : public EditorTest, public ::testing::WithParamInterface<LookupCase> {};

TEST_P(VerbLookupTest, FindsOrAppends) {
  const LookupCase& c = GetParam();
  Store(c.list);
  console::Pc pc(host_, dir_.path());
  editor::DataFiles files(pc.files());
  files.OpenVerbList();
  editor::VerbLookup lookup(files);
  int16_t entry = 0;
  lookup.FindOrAddVerb(editor::VerbRecord::FitField(c.typed, 24), entry);
  EXPECT_EQ(entry, c.want_entry);
  EXPECT_EQ(files.record_count(), static_cast<int16_t>(c.want_count));
  if (!c.probes.empty()) {
    EXPECT_EQ(lookup.probes(), c.probes);
  }
  pc.files().CloseAllFiles();
  const auto stored = Stored();
  ASSERT_EQ(stored.size(), c.want_count);
  EXPECT_EQ(stored[static_cast<std::size_t>(entry - 1)].Verb, editor::VerbRecord::FitField(c.typed, 24));
}

const std::vector<editor::VerbRecord> kAbc = {Entry("a"), Entry("b"), Entry("c")};

INSTANTIATE_TEST_SUITE_P(
    Lists, VerbLookupTest,
    ::testing::Values(
        LookupCase{"EmptyListAppendsFirst", {}, "neu", 1, 1, {1, 1, 1, 1}},
        LookupCase{"OneEntryFound", {Entry("a")}, "a", 1, 1, {1}},
        LookupCase{"OneEntryOtherAppended", {Entry("a")}, "b", 2, 2, {1, 1, 1, 1}},
        LookupCase{"TwoEntriesLastFoundAfterSearchGivesUp", {Entry("a"), Entry("b")}, "b", 2, 2, {1, 1, 1, 1}},
        LookupCase{"ThreeEntriesAfterAllAppended", kAbc, "d", 4, 4, {1, 2, 2, 2}},
        LookupCase{"HundredMiddleFound", Numbered(100), "v050", 50, 100, {50}},
        LookupCase{"HundredLastFound", Numbered(100), "v100", 100, 100, {}},
        LookupCase{"HundredBeforeAllAppended", Numbered(100), "a", 101, 101, {50, 25, 12, 5, 1, 1, 1, 1}},
        LookupCase{"ElevenTenthFound", Numbered(11), "v010", 10, 11, {5, 7, 8, 9}},
        LookupCase{"ElevenLastFound", Numbered(11), "v011", 11, 11, {5, 7, 8, 9}},
        LookupCase{"UnsortedFound", {Entry("z"), Entry("b"), Entry("m"), Entry("a")}, "a", 4, 4, {}},
        LookupCase{"CaseMatters", {Entry("go"), Entry("went")}, "Go", 3, 3, {}},
        LookupCase{"PaddingMatters", {Entry("go"), Entry("gone")}, "gon", 3, 3, {}}),
    [](const ::testing::TestParamInfo<LookupCase>& param_info) { return param_info.param.name; });

TEST_F(EditorTest, EveryVerbOfSortedListsIsFoundWithoutAppending) {
  for (const int n : {2, 11, 19, 35, 67}) {
    Store(Numbered(n));
    console::Pc pc(host_, dir_.path());
    editor::DataFiles files(pc.files());
    files.OpenVerbList();
    editor::VerbLookup lookup(files);
    for (int i = 1; i <= n; ++i) {
      char verb[16];
      std::snprintf(verb, sizeof verb, "v%03d", i);
      int16_t entry = 0;
      lookup.FindOrAddVerb(editor::VerbRecord::FitField(verb, 24), entry);
      EXPECT_EQ(entry, i) << n;
    }
    EXPECT_EQ(files.record_count(), n);
  }
}

// The first entry holding the verb as a pass over the file finds it.
int32_t FirstInFile(editor::DataFiles& files, const std::string& verb) {
  for (int32_t number = 1; number <= files.record_count(); ++number) {
    editor::VerbRecord record;
    files.ReadEntry(number, record);
    if (record.Verb == verb) return number;
  }
  return 0;
}

// The verb index is built by the first lookup and then kept in step with
// every write: it answers as a pass over the file would after each change.
TEST_F(EditorTest, FirstEntryWithVerbFollowsEveryWrite) {
  const auto key = [](const char* verb) { return editor::VerbRecord::FitField(verb, 24); };
  Store({Entry("z"), Entry("b"), Entry("m"), Entry("b"), Entry("a"), Entry("m")});
  console::Pc pc(host_, dir_.path());
  editor::DataFiles files(pc.files());
  files.OpenVerbList();
  const char* verbs[] = {"a", "b", "m", "z", "q", "nothing"};
  struct Step {
    const char* name;
    int32_t number;     // entry written; 0: nothing written
    const char* verb;
    int16_t count = -1;  // record count set afterwards; -1: left
  };
  const Step steps[] = {
      {"as stored", 0, ""},
      {"the first of two duplicates renamed", 2, "q"},
      {"the second renamed to what the first was", 4, "q"},
      {"an entry takes a verb held later on", 1, "m"},
      {"an entry renamed to itself", 3, "m"},
      {"appended", 7, "nothing"},
      {"appended past a gap", 9, "b"},
      {"the list shortened", 0, "", 5},
      {"written again after shortening", 5, "z"},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    if (step.number > 0) {
      editor::VerbRecord record = Entry(step.verb);
      files.WriteEntry(step.number, record);
    }
    if (step.count >= 0) files.set_record_count(step.count);
    for (const char* verb : verbs)
      EXPECT_EQ(files.FirstEntryWithVerb(key(verb)), FirstInFile(files, key(verb))) << verb;
  }
}

// The verb index reads the list in blocks: lists that end just before, on
// and after a block's end (1,024 entries) are read whole.  The
// last entry holds a verb that sorts first (the probes never reach it), and
// the entries at the block ends are found by the pass, not by the probes.
TEST_F(EditorTest, TheFirstExactPassReadsEveryEntryOfLongLists) {
  const auto key = [](const std::string& verb) { return editor::VerbRecord::FitField(verb, 24); };
  const auto verb_of = [](int i) {
    char verb[16];
    std::snprintf(verb, sizeof verb, "v%05d", i);
    return std::string(verb);
  };
  for (const int n : {1023, 1024, 1025, 2048, 2049}) {
    SCOPED_TRACE(n);
    std::vector<editor::VerbRecord> list;
    for (int i = 1; i < n; ++i) list.push_back(Entry(verb_of(i)));
    list.push_back(Entry("a"));
    Store(list);
    console::Pc pc(host_, dir_.path());
    editor::DataFiles files(pc.files());
    files.OpenVerbList();
    editor::VerbLookup lookup(files);
    // Built before the first lookup (as the editor does while it waits for
    // the first key) or by it: either way that lookup reads no more.
    const bool built_first = n % 2 == 1;
    if (built_first) files.BuildVerbIndex();
    const int reads = pc.host_files().Calls(console::FileOp::kRead);
    int16_t entry = 0;
    lookup.FindOrAddVerb(key("a"), entry);
    EXPECT_EQ(entry, n);
    EXPECT_EQ(files.record_count(), n);
    if (built_first) {
      EXPECT_EQ(pc.host_files().Calls(console::FileOp::kRead), reads);
    }
    for (const int i : {1, 1023, 1024, 1025, 2047, 2048, n - 1}) {
      if (i >= n) continue;
      EXPECT_EQ(files.FirstEntryWithVerb(key(verb_of(i))), i);
    }
    EXPECT_EQ(files.FirstEntryWithVerb(key(verb_of(n))), 0);
  }
}

// Once the first pass has read the list into memory, lookups read nothing
// more from the file, and find the same entries by the same probes as a
// lookup on a freshly opened list.
TEST_F(EditorTest, LookupsAfterTheFirstPassReadNoFile) {
  auto list = Numbered(100);
  list.push_back(Entry("a001"));  // appended earlier: out of order, last
  Store(list);
  const std::vector<std::string> targets = {"v050", "v001", "v099", "v100", "a001", "v037"};
  struct Answer {
    int16_t entry;
    std::vector<int16_t> probes;
  };
  std::vector<Answer> fresh;
  for (const std::string& t : targets) {
    console::Pc pc(host_, dir_.path());
    editor::DataFiles files(pc.files());
    files.OpenVerbList();
    editor::VerbLookup lookup(files);
    int16_t entry = 0;
    lookup.FindOrAddVerb(editor::VerbRecord::FitField(t, 24), entry);
    fresh.push_back({entry, lookup.probes()});
  }
  console::Pc pc(host_, dir_.path());
  editor::DataFiles files(pc.files());
  files.OpenVerbList();
  editor::VerbLookup lookup(files);
  int16_t entry = 0;
  lookup.FindOrAddVerb(editor::VerbRecord::FitField("a001", 24), entry);  // the pass
  ASSERT_EQ(entry, 101);
  const int reads = pc.host_files().Calls(console::FileOp::kRead);
  for (std::size_t i = 0; i < targets.size(); ++i) {
    SCOPED_TRACE(targets[i]);
    lookup.FindOrAddVerb(editor::VerbRecord::FitField(targets[i], 24), entry);
    EXPECT_EQ(entry, fresh[i].entry);
    EXPECT_EQ(lookup.probes(), fresh[i].probes);
  }
  EXPECT_EQ(pc.host_files().Calls(console::FileOp::kRead), reads);
  // A miss: the same probes as on a fresh list, and the entry appended; its
  // verb is then found in memory.
  lookup.FindOrAddVerb(editor::VerbRecord::FitField("a", 24), entry);
  EXPECT_EQ(entry, 102);
  EXPECT_EQ(lookup.probes(), (std::vector<int16_t>{50, 25, 12, 5, 1, 1, 1, 1}));
  const int after_append = pc.host_files().Calls(console::FileOp::kRead);
  lookup.FindOrAddVerb(editor::VerbRecord::FitField("a", 24), entry);
  EXPECT_EQ(entry, 102);
  EXPECT_EQ(pc.host_files().Calls(console::FileOp::kRead), after_append);
  pc.files().CloseAllFiles();
  const auto stored = Stored();
  ASSERT_EQ(stored.size(), 102u);
  EXPECT_EQ(stored[101].Verb, editor::VerbRecord::FitField("a", 24));
  EXPECT_EQ(stored[101].Flags, 4);
}

}  // namespace
}  // namespace editor_test
