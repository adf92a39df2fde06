// Where typed keys and pastes go in each state of the program and the
// terminal.
#include "host/input_router.h"

#include <gtest/gtest.h>

#include <vector>

#include "host/pc_key_codes.h"

namespace host {
namespace {

using Kind = DecodedInput::Kind;
using Reader = InputRouter::Reader;
using console::PcKey;

// The dereference needs a character that has a key, and a negative char would become a huge code
// point, so the tests pass plain ASCII letters.
PcKey K(char c) { return *CharacterKey(static_cast<char32_t>(c)); }
DecodedInput In(char c) { return {Kind::kKey, K(c)}; }
const DecodedInput kNoKey{Kind::kNoKey, {}};
const DecodedInput kStart{Kind::kPasteStart, {}};
const DecodedInput kEnd{Kind::kPasteEnd, {}};

// Leaves the queue empty, which RouteAll relies on: it takes a queue still empty after Route as
// the sign that nothing more comes.
std::vector<PcKey> Drain(console::KeyQueue& queue) {
  std::vector<PcKey> keys;
  while (!queue.empty()) keys.push_back(queue.Pop());
  return keys;
}

// Routes as the host does when the program waits: again after each key the
// program takes, until nothing more comes.
struct Outcome {
  std::vector<PcKey> keys;
  // The sum over all the calls to Route, so one bell for a whole paste differs from one for each
  // dropped key.
  int bells = 0;
  bool operator==(const Outcome&) const = default;
};
Outcome RouteAll(InputRouter& router, bool too_small, Reader reader) {
  Outcome outcome;
  console::KeyQueue queue;
  for (;;) {
    // Added before the check for an empty queue, because a call that rings may bring no key: a
    // paste on the entry screen gives one bell and nothing else.
    outcome.bells += router.Route(queue, too_small, reader);
    if (queue.empty()) break;
    for (const PcKey key : Drain(queue)) outcome.keys.push_back(key);
  }
  return outcome;
}

void PrintTo(const Outcome& o, std::ostream* os) {
  *os << o.keys.size() << " keys:";
  for (const PcKey k : o.keys) *os << " " << int{k.character};
  *os << ", " << o.bells << " bells";
}

TEST(InputRouterTest, InEachState) {
  const std::vector<DecodedInput> typed = {In('c'), In('q')};
  const std::vector<DecodedInput> paste = {kStart, In('q'), In('y'), kEnd};
  const std::vector<DecodedInput> paste_then_key = {kStart, In('a'), In('b'), kEnd, In('q')};
  const std::vector<DecodedInput> unmapped = {In('a'), kNoKey, In('b')};
  struct Case {
    const char* what;
    std::vector<DecodedInput> input;
    bool too_small;
    Reader reader;
    Outcome outcome;
  };
  // The same inputs run against different readers and sizes, so a row shows what one change does.
  // The typed pair on a small terminal rings twice, once for each key, while a whole paste there
  // rings once. A polled paste gives neither keys nor a bell, and the key typed behind it waits
  // too, so order is kept.
  const Case cases[] = {
      {"typed, entry screen", typed, false, Reader::kCommand, {{K('c'), K('q')}, 0}},
      {"typed, in a field", typed, false, Reader::kText, {{K('c'), K('q')}, 0}},
      {"typed, polled", typed, false, Reader::kUnknown, {{K('c'), K('q')}, 0}},
      {"typed, too small", typed, true, Reader::kCommand, {{}, 2}},
      {"typed, too small, in a field", typed, true, Reader::kText, {{}, 2}},
      {"paste, entry screen or prompt", paste, false, Reader::kCommand, {{}, 1}},
      {"paste, in a field", paste, false, Reader::kText, {{K('q'), K('y')}, 0}},
      {"paste, too small", paste, true, Reader::kText, {{}, 1}},
      {"paste, too small, polled", paste, true, Reader::kUnknown, {{}, 1}},
      {"paste, polled: it waits", paste, false, Reader::kUnknown, {{}, 0}},
      {"paste then a key, entry screen", paste_then_key, false, Reader::kCommand, {{K('q')}, 1}},
      {"paste then a key, in a field", paste_then_key, false, Reader::kText, {{K('a'), K('b'), K('q')}, 0}},
      {"paste then a key, polled", paste_then_key, false, Reader::kUnknown, {{}, 0}},
      {"no key for a character", unmapped, false, Reader::kText, {{K('a'), K('b')}, 1}},
      {"no key in a paste, in a field", {kStart, In('a'), kNoKey, In('b'), kEnd}, false, Reader::kText,
       {{K('a'), K('b')}, 1}},
  };
  for (const Case& c : cases) {
    // A new router for each case, since a polled paste stays inside it and would spill into the
    // next case.
    InputRouter router;
    router.Take(c.input);
    EXPECT_EQ(RouteAll(router, c.too_small, c.reader), c.outcome) << c.what;
  }
}

TEST(InputRouterTest, APasteGoesOneKeyAtATime) {
  InputRouter router;
  router.Take({In('x'), kStart, In('a'), In('b'), kEnd});
  console::KeyQueue queue;
  // Route returns the number of bells, here none, because a field accepts both the key and the
  // paste.
  EXPECT_EQ(router.Route(queue, false, Reader::kText), 0);
  EXPECT_EQ(Drain(queue), (std::vector<PcKey>{K('x')}));  // a waiting key first, alone
  router.Route(queue, false, Reader::kText);
  EXPECT_EQ(Drain(queue), (std::vector<PcKey>{K('a')}));
  router.Route(queue, false, Reader::kText);
  EXPECT_EQ(Drain(queue), (std::vector<PcKey>{K('b')}));
  // Both characters are out by now, so this call finds at most the end mark and must bring no key.
  // After it the router holds nothing.
  router.Route(queue, false, Reader::kText);
  EXPECT_TRUE(queue.empty());
  EXPECT_TRUE(router.empty());
}

TEST(InputRouterTest, WhenTheFieldClosesTheRestOfThePasteIsDropped) {
  InputRouter router;
  // Without an end mark the router has to remember that it is inside a paste, even once the keys
  // it holds are gone.
  router.Take({kStart, In('a'), In('b'), In('c')});  // the end is still to come
  console::KeyQueue queue;
  router.Route(queue, false, Reader::kText);
  EXPECT_EQ(Drain(queue), (std::vector<PcKey>{K('a')}));
  // The field ended with that key: back on the entry screen.
  EXPECT_EQ(router.Route(queue, false, Reader::kCommand), 1);
  EXPECT_TRUE(queue.empty());
  // The rest of the same paste, read later, goes too, without another bell;
  // a key typed after it counts.
  router.Take({In('d'), kEnd, In('q')});
  // The d still belongs to the dropped paste, although the reader takes text again, so it goes
  // without a bell. The end mark closes the paste and q arrives as a typed key.
  EXPECT_EQ(RouteAll(router, false, Reader::kText), (Outcome{{K('q')}, 0}));
}

TEST(InputRouterTest, ShrinkingInTheMiddleOfAPasteDropsTheRest) {
  InputRouter router;
  router.Take({kStart, In('a'), In('b'), In('c'), kEnd});
  console::KeyQueue queue;
  router.Route(queue, false, Reader::kText);
  EXPECT_EQ(Drain(queue), (std::vector<PcKey>{K('a')}));
  // The keys b and c are both lost, but they belong to one paste and ring once. The terminal size
  // counts here even though a field is reading.
  EXPECT_EQ(RouteAll(router, true, Reader::kText), (Outcome{{}, 1}));
  EXPECT_TRUE(router.empty());
}

TEST(InputRouterTest, APasteBringsAtMostItsLimit) {
  InputRouter router;
  std::vector<DecodedInput> input = {kStart};
  // Ten characters more than the limit: the first kMaxPaste arrive, and the ten left over share a
  // single bell.
  input.insert(input.end(), InputRouter::kMaxPaste + 10, In('z'));
  input.push_back(kEnd);
  router.Take(input);
  const Outcome outcome = RouteAll(router, false, Reader::kText);
  EXPECT_EQ(outcome.keys.size(), InputRouter::kMaxPaste);
  EXPECT_EQ(outcome.bells, 1);
}

}  // namespace
}  // namespace host
