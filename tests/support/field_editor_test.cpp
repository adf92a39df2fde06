/*
 * Runs the field editor on a simulated PC with scripted keys and checks the text, screen memory,
 * cursor and exit code it leaves. A test fills a Call, Machine::Run queues the keys and passes the
 * Call's members to EditField, and the results come back in that same Call. The editor keeps state
 * between calls on one Machine: an exit key of 1 or 2 left in the Call asks to resume the
 * remembered field, while other values start a fresh one. A script that runs out before editing
 * ends raises ScriptEnded, which the tests use to look at a field still open for editing.
 */
#include "support/field_editor.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "console/headless_host.h"
#include "console/pc.h"
#include "support/screen_access.h"

namespace {

using console::AdapterModel;
using console::CharKey;
using console::CursorShape;
using console::ExtendedKey;
using console::PcKey;

using Script = std::vector<PcKey>;

// Takes the first script by value, so the shared key constants stay unchanged when they are
// chained, as in kRight + kRight + kBackspace.
Script operator+(Script first, const Script& second) {
  first.insert(first.end(), second.begin(), second.end());
  return first;
}

Script Typed(std::string_view text) {
  Script keys;
  // The cast goes through uint8_t so that a character above 127 gives its byte value and not a
  // negative number where char is signed: '\xe9' becomes 233.
  for (const char ch : text) keys.push_back(CharKey(static_cast<uint8_t>(ch)));
  return keys;
}

// With no keys queued the editor stops at its first wait for a key, so a test sees the field just
// as it was painted.
const Script kNone{};
const Script kEnter{CharKey(13)};
const Script kEsc{CharKey(27)};
const Script kTab{CharKey(9)};
const Script kBackspace{CharKey(8)};
// Ctrl-A and Ctrl-B end editing with exit keys 1 and 2, the two values that ask the next call to
// resume. A Call passed on unchanged after either of them therefore resumes by itself.
const Script kCtrlA{CharKey(1)};
const Script kCtrlB{CharKey(2)};
// Extended keys are given by scan code. When one of them ends the editing, the exit key is the
// negated code: Left on the first cell returns -75, which cannot be mistaken for the character
// with code 75.
const Script kLeft{ExtendedKey(75)};
const Script kRight{ExtendedKey(77)};
const Script kHome{ExtendedKey(71)};
const Script kEnd{ExtendedKey(79)};
const Script kDel{ExtendedKey(83)};
const Script kIns{ExtendedKey(82)};
const Script kAltC{ExtendedKey(46)};
const Script kAltR{ExtendedKey(19)};
const Script kF1{ExtendedKey(59)};

// The two attributes differ from each other and from the 0x07 of the untouched screen, so a check
// can tell a field being edited from a finished one and from the cells around it.
constexpr uint8_t kEditAttribute = 0x70;
constexpr uint8_t kExitAttribute = 0x1E;
constexpr int kColumns = 80;

// The arguments of one EditField call.
struct Call {
  std::string text;
  // EditField returns 0 or more here, so a -1 that is still in place shows that the call ended
  // before it gave back results.
  int16_t trimmed_length = -1;
  // Both input and output: it selects a fresh or resume call on entry and holds the ending key
  // afterwards. Reusing a Call therefore feeds the last ending key into the next call, for example
  // 13 after Enter, which gives a fresh one.
  int16_t exit_key = 0;
  int16_t numeric_only = 0;
  int16_t upper_case = 0;
  int16_t exit_attribute = kExitAttribute;
  int16_t edit_attribute = kEditAttribute;
  int16_t row = 5;
  int16_t column = 10;
};

// One simulated PC with its own editor. Tests that need a clean editor state build a new Machine;
// tests of resume calls must stay on the same one.
struct Machine {
  explicit Machine(int adapter_class = 7)
      : pc(host, ".", AdapterModel::ForClass(adapter_class)), screen(pc), editor(pc, screen) {}

  // The keys are queued before the call because EditField reads them while it runs and returns
  // only when editing ends. Keys it does not read stay queued for the next Run. If ScriptEnded is
  // thrown, the exception passes through to the test.
  void Run(Call& call, const Script& keys) {
    for (const PcKey key : keys) host.Add(key);
    editor.EditField(call.text, call.trimmed_length, call.exit_key, call.numeric_only, call.upper_case,
                     call.exit_attribute, call.edit_attribute, call.row, call.column);
  }
  // Offset of a screen cell from the buffer's start, counted on from (row, column).
  static uint16_t Offset(int row, int column, int cell = 0) {
    // A cell takes two bytes, the character and then its attribute. Because `cell` is added to a
    // linear position, it runs on into the next row: Offset(2, 76, 5) is 2 * (80 + 75 + 5) = 320,
    // the same as Offset(3, 1).
    return static_cast<uint16_t>(2 * ((row - 1) * kColumns + (column - 1) + cell));
  }
  // Asks the BIOS for the segment each time, so the same checks work on a monochrome machine,
  // whose text buffer lies elsewhere.
  uint8_t Byte(uint16_t offset) const { return pc.video().Read(pc.bios().TextSegment(), offset); }
  // Characters and attributes of `count` consecutive cells, across rows.
  std::string Chars(int row, int column, int count) const {
    std::string chars;
    for (int cell = 0; cell < count; ++cell) chars.push_back(static_cast<char>(Byte(Offset(row, column, cell))));
    return chars;
  }
  std::string Attributes(int row, int column, int count) const {
    std::string attributes;
    for (int cell = 0; cell < count; ++cell)
      attributes.push_back(static_cast<char>(Byte(static_cast<uint16_t>(Offset(row, column, cell) + 1))));
    return attributes;
  }
  std::vector<uint8_t> Snapshot() const {
    std::vector<uint8_t> bytes;
    // 0x2000 bytes reach well past the 4000 bytes of 25 visible rows, so a stray write below the
    // screen shows up in a comparison as well.
    for (uint32_t offset = 0; offset < 0x2000; ++offset) bytes.push_back(Byte(static_cast<uint16_t>(offset)));
    return bytes;
  }
  // BIOS cursor as (row, linear column) from 0.
  std::pair<int, int> Cursor() const {
    // The column is not reduced to the row's width. In a field that runs over two rows it can be
    // 80 or more while the row stays that of the field's start.
    CursorShape shape;
    uint8_t row = 0;
    uint8_t column = 0;
    pc.bios().ReadCursor(0, shape, row, column);
    return {row, column};
  }
  CursorShape Shape() const { return pc.bios().cursor_shape(); }

  // The order of these four members matters: members are built in the order they are declared, and
  // each one is constructed from those above it.
  console::HeadlessHost host;
  console::Pc pc;
  support::ScreenAccess screen;
  support::FieldEditor editor;
};

std::string Repeat(char ch, int count) { return std::string(static_cast<std::size_t>(count), ch); }

// --- One fresh call, driven by a key script -------------------------------

struct KeyCase {
  std::string name;
  std::string text;
  Script keys;
  std::string result;
  int16_t trimmed_length;
  int16_t exit_key;
  int cursor;  // cells from the field's first cell when editing ended
  // Decides which cursor shape is set before the call, since a fresh call takes its mode from the
  // shape it finds.
  bool insert_mode = false;
  int16_t numeric_only = 0;
  int16_t upper_case = 0;
};

class FieldKeysTest : public ::testing::TestWithParam<KeyCase> {};

// Runs one script on a fresh machine and checks the results returned, the screen, the cursor and
// every byte outside the field. The shape must be the same before and after, whatever the editor
// showed in between.
TEST_P(FieldKeysTest, EditsTheFieldAndCopiesTheScreenBack) {
  const KeyCase& c = GetParam();
  Machine m;
  // The gap between start and end line selects the mode: 7 - 0 = 7 starts in insert mode, 7 - 6 =
  // 1 in overwrite mode.
  const CursorShape start_shape = c.insert_mode ? CursorShape{0, 7} : CursorShape{6, 7};
  m.pc.bios().SetCursorShape(start_shape);
  const std::vector<uint8_t> before = m.Snapshot();
  Call call{.text = c.text, .numeric_only = c.numeric_only, .upper_case = c.upper_case};
  m.Run(call, c.keys);

  // Editing does not change the number of cells, so the width of the original text also fits the
  // result. Deleting fills up with blanks on the right, and inserting drops the last character.
  const int width = static_cast<int>(c.text.size());
  EXPECT_EQ(call.text, c.result);
  EXPECT_EQ(call.trimmed_length, c.trimmed_length);
  EXPECT_EQ(call.exit_key, c.exit_key);
  EXPECT_EQ(m.Chars(5, 10, width), c.result);
  EXPECT_EQ(m.Attributes(5, 10, width), Repeat(static_cast<char>(kExitAttribute), width));
  // The field is placed at row 5, column 10 counted from 1, while the cursor is counted from 0,
  // hence 4 and 9.
  EXPECT_EQ(m.Cursor(), std::make_pair(4, 9 + c.cursor));
  EXPECT_EQ(m.editor.state().cursor_column, 9 + c.cursor);
  EXPECT_EQ(m.Shape(), start_shape);
  // An empty queue proves that the script's last key ended the editing. Had an earlier key ended
  // it, the rest would still be waiting.
  EXPECT_EQ(m.host.keys_left(), 0u);
  // Nothing outside the field changed.
  const std::vector<uint8_t> after = m.Snapshot();
  for (uint16_t offset = 0; offset < before.size(); ++offset) {
    // Skips the characters and attributes of the field itself. The upper bound is the first byte
    // of the cell after it, so both neighbours are compared.
    if (offset >= Machine::Offset(5, 10) && offset < Machine::Offset(5, 10, width)) continue;
    ASSERT_EQ(after[offset], before[offset]) << "byte " << offset;
  }
}

// Typing into the last cell ends the call with that character as exit key: "xy" into two cells
// returns 'y' and leaves the cursor on cell 1. End goes to the cell after the last non-blank, or
// to the last cell when the field is full: cell 2 in "ab  ", cell 3 in "abcd". With numeric_only
// set, "a1b-+.Eex9" leaves the seven characters "1-+.Ee9", and rejected characters do not end the
// call. For upper_case, 0x0101 switches capitals on but 2 does not.
const KeyCase kKeyCases[] = {
    {"EnterAtOnce", "hello   ", kEnter, "hello   ", 5, 13, 0},
    {"EscCopiesBack", "abc", Typed("X") + kEsc, "Xbc", 3, 27, 1},
    {"TabCopiesBack", "abc", kRight + Typed("Y") + kTab, "aYc", 3, 9, 2},
    {"CtrlLetterEnds", "abc", {CharKey(17)}, "abc", 3, 17, 0},
    {"TypingIntoLastCellEnds", "ab", Typed("xy"), "xy", 2, 'y', 1},
    {"WidthOneEndsAtFirstCharacter", "a", Typed("z"), "z", 1, 'z', 0},
    {"OverwriteChangesOnlyTheCursorCell", "abcd", Typed("X") + kEnter, "Xbcd", 4, 13, 1},
    {"InsertPushesOutTheLastCharacter", "abcd", Typed("X") + kEnter, "Xabc", 4, 13, 1, true},
    {"InsertInsideText", "ab  ", kRight + Typed("X") + kEnter, "aXb ", 3, 13, 2, true},
    {"InsertOnLastCellOnlyReplacesIt", "abcd", kEnd + Typed("X"), "abcX", 4, 'X', 3, true},
    {"BackspaceOnFirstCellEnds", "abc", kBackspace, "abc", 3, 8, 0},
    {"BackspaceDeletesLeftInOverwrite", "abcd", kRight + kRight + kBackspace + kEnter, "acd ", 3, 13, 1},
    {"BackspaceDeletesLeftInInsert", "abcd", kRight + kRight + kBackspace + kEnter, "acd ", 3, 13, 1, true},
    {"BackspaceOnLastCell", "abcd", kEnd + kBackspace + kEnter, "abd ", 3, 13, 2},
    {"DelOnLastCellBlanksIt", "abcd", kEnd + kDel + kEnter, "abc ", 3, 13, 3},
    {"DelInsideText", "abcd", kRight + kDel + kEnter, "acd ", 3, 13, 1},
    {"LeftOnFirstCellEnds", "ab", kLeft, "ab", 2, -75, 0},
    {"LeftMoves", "ab", kRight + kLeft + Typed("Z") + kEnter, "Zb", 2, 13, 1},
    {"RightOnLastCellEnds", "ab", kRight + kRight, "ab", 2, -77, 1},
    {"UpEnds", "ab", {ExtendedKey(72)}, "ab", 2, -72, 0},
    {"DownEnds", "ab", {ExtendedKey(80)}, "ab", 2, -80, 0},
    {"PgUpEnds", "ab", {ExtendedKey(73)}, "ab", 2, -73, 0},
    {"PgDnEnds", "ab", {ExtendedKey(81)}, "ab", 2, -81, 0},
    {"F1Ends", "ab", kRight + kF1, "ab", 2, -59, 1},
    {"AltCombinationEnds", "ab", {ExtendedKey(45)}, "ab", 2, -45, 0},
    {"ScanZeroEndsWithZero", "ab", {ExtendedKey(0)}, "ab", 2, 0, 0},
    {"HomeGoesToFirstCell", "abc", kRight + kRight + kHome + Typed("Z") + kEnter, "Zbc", 3, 13, 1},
    {"EndOnBlankField", "    ", kEnd + kEnter, "    ", 0, 13, 0},
    {"EndAfterLastCharacter", "ab  ", kEnd + kEnter, "ab  ", 2, 13, 2},
    {"EndPastInnerBlank", "a b  ", kEnd + kEnter, "a b  ", 3, 13, 3},
    {"EndOnFullField", "abcd", kEnd + kEnter, "abcd", 4, 13, 3},
    {"AltCClearsAndGoesHome", "abc", kRight + kAltC + kEnter, "   ", 0, 13, 0},
    {"AltCThenAltRRestores", "abc", kRight + kAltC + kAltR + kEnter, "abc", 3, 13, 0},
    {"AltRKeepsTheCursor", "abc", kRight + Typed("X") + kAltR + kEnter, "abc", 3, 13, 2},
    {"AltRAfterDeleting", "abcd", kDel + kDel + kAltR + kEnter, "abcd", 4, 13, 0},
    {"OnlySpaceCountsAsBlank", std::string("ab\0 ", 4), kEnter, std::string("ab\0 ", 4), 3, 13, 0},
    {"HighCharacterIntoLastCell", "a", {CharKey(255)}, "\xff", 1, 255, 0},
    {"DeleteCharacterIsTyped", "ab", Typed("\x7f") + kEnter, "\x7f" "b", 2, 13, 1},
    {"NumericOnlyDropsOtherCharacters", Repeat(' ', 10), Typed("a1b-+.Eex9") + kEnter, "1-+.Ee9   ", 7, 13, 7,
     false, 1},
    {"NumericOnlyWithCapitals", "    ", Typed("e1q") + kEnter, "E1  ", 2, 13, 2, false, 1, 1},
    {"NumericOnlyControlKeyEnds", "   ", Typed("x") + kTab, "   ", 0, 9, 0, false, 1},
    {"NumericOnlyExtendedKeyEnds", "   ", Typed("x") + kF1, "   ", 0, -59, 0, false, 1},
    {"NumericOnlyLetterIntoLastCellDropped", "1", Typed("x5"), "5", 1, '5', 0, false, 1},
    {"UpperCasePaintsCapitals", "abz{`\x7f\xc8" "A", kEnter, "ABZ{`\x7f\xc8" "A", 8, 13, 0, false, 0, 1},
    {"UpperCaseTyped", "    ", Typed("q\xe9") + kEnter, "Q\xe9  ", 2, 13, 2, false, 0, 1},
    {"UpperCaseExitCode", "a", Typed("q"), "Q", 1, 'Q', 0, false, 0, 1},
    {"UpperCaseAltRRepaintsCapitals", "ab", kAltC + kAltR + kEnter, "AB", 2, 13, 0, false, 0, 1},
    {"UpperCaseOnlyLowestBitsCount", "ab", kEnter, "AB", 2, 13, 0, false, 0, 0x0101},
    {"UpperCaseOtherValueIsOff", "ab", kEnter, "ab", 2, 13, 0, false, 0, 2},
};

// GoogleTest accepts only letters, digits and underscores in these names and needs them to be
// unique, so the name of each new case must follow that.
INSTANTIATE_TEST_SUITE_P(Keys, FieldKeysTest, ::testing::ValuesIn(kKeyCases),
                         [](const ::testing::TestParamInfo<KeyCase>& case_info) { return case_info.param.name; });

// --- Painting, cursor and mode -------------------------------------------

TEST(FieldEditor, PaintsWithTheEditAttributeAndWaitsOnTheFirstCell) {
  Machine m;
  // Puts another character and colour under the first cell, so the checks below show that painting
  // replaces both.
  m.pc.SetCell(5, 10, 'q', 0x4F);
  Call call{.text = "hello"};
  EXPECT_THROW(m.Run(call, kNone), console::ScriptEnded);
  EXPECT_EQ(m.Chars(5, 10, 5), "hello");
  EXPECT_EQ(m.Attributes(5, 10, 5), Repeat(static_cast<char>(kEditAttribute), 5));
  EXPECT_EQ(m.Chars(5, 15, 1), " ");
  EXPECT_EQ(m.Attributes(5, 15, 1), "\x07");
  EXPECT_EQ(m.Cursor(), std::make_pair(4, 9));
  // Text and trimmed length are handed back only when editing ends, so an interrupted call leaves
  // the caller's values as they were.
  EXPECT_EQ(call.text, "hello");
  EXPECT_EQ(call.trimmed_length, -1);
}

// None of these scripts ends the editing, so the attributes are read while the edit colour is
// still on the field. Cells 9 and 14 lie directly beside the four-cell field, where a shift by one
// cell too many would show.
TEST(FieldEditor, MovesWithinTheFieldKeepEveryCellsAttribute) {
  const Script scripts[] = {kDel, kRight + kBackspace, kEnd + kDel, kAltC, Typed("X")};
  for (const bool insert : {false, true}) {
    for (const Script& keys : scripts) {
      Machine m;
      if (insert) m.pc.bios().SetCursorShape({0, 7});
      m.pc.SetCell(5, 9, 'p', 0x07);
      m.pc.SetCell(5, 14, 'q', 0x07);
      Call call{.text = "abcd"};
      EXPECT_THROW(m.Run(call, keys), console::ScriptEnded);
      EXPECT_EQ(m.Attributes(5, 10, 4), Repeat(static_cast<char>(kEditAttribute), 4));
      EXPECT_EQ(m.Chars(5, 9, 1) + m.Chars(5, 14, 1), "pq");
      EXPECT_EQ(m.Attributes(5, 9, 1) + m.Attributes(5, 14, 1), "\x07\x07");
    }
  }
}

// The cursor shapes expected during editing for one adapter class. Classes 1 and 2 use lines up to
// 13, the others up to 7.
struct ShapeCase {
  int adapter_class;
  CursorShape overwrite;
  CursorShape insert;
};

class FieldShapeTest : public ::testing::TestWithParam<ShapeCase> {};

// The first machine is stopped in the middle of editing to see the overwrite shape. The second one
// toggles with Ins, ends, and starts a fresh call with another Ins. If the insert mode had carried
// over, that second Ins would switch back to overwrite and the last two checks would fail.
TEST_P(FieldShapeTest, CursorShapeShowsTheMode) {
  const ShapeCase& c = GetParam();
  Machine m(c.adapter_class);
  const CursorShape start = m.Shape();
  Call call{.text = "abc"};
  EXPECT_THROW(m.Run(call, kNone), console::ScriptEnded);
  EXPECT_EQ(m.Shape(), c.overwrite);
  EXPECT_EQ(m.screen.AdapterClass(), c.adapter_class);

  Machine toggled(c.adapter_class);
  Call again{.text = "abc"};
  toggled.Run(again, kIns + kEnter);
  EXPECT_EQ(toggled.Shape(), start);
  EXPECT_THROW(toggled.Run(again, kIns), console::ScriptEnded);
  EXPECT_EQ(toggled.Shape(), c.insert);
  EXPECT_EQ(toggled.editor.state().insert, 1);
}

INSTANTIATE_TEST_SUITE_P(Adapters, FieldShapeTest,
                         ::testing::Values(ShapeCase{1, {12, 13}, {6, 13}}, ShapeCase{2, {12, 13}, {6, 13}},
                                           ShapeCase{3, {6, 7}, {3, 7}}, ShapeCase{4, {6, 7}, {3, 7}},
                                           ShapeCase{5, {6, 7}, {3, 7}}, ShapeCase{6, {6, 7}, {3, 7}},
                                           ShapeCase{7, {6, 7}, {3, 7}}, ShapeCase{8, {6, 7}, {3, 7}},
                                           ShapeCase{9, {6, 7}, {3, 7}}, ShapeCase{10, {6, 7}, {3, 7}},
                                           ShapeCase{11, {6, 7}, {3, 7}}));

struct StartShapeCase {
  CursorShape found;
  uint8_t insert;
};

// The cases fix the limit between the modes: {4, 7} with a difference of 3 gives overwrite, {3, 7}
// with 4 gives insert. The difference has to be taken as a signed number, because {7, 2} gives -5
// and must count as overwrite.
class FieldStartModeTest : public ::testing::TestWithParam<StartShapeCase> {};

TEST_P(FieldStartModeTest, ModeComesFromTheCursorShapeFound) {
  Machine m;
  m.pc.bios().SetCursorShape(GetParam().found);
  Call call{.text = "abcd"};
  // A single typed character tells the modes apart: "abcd" becomes "Xabc" when the text moves
  // right and "Xbcd" when only one cell changes.
  m.Run(call, Typed("X") + kEnter);
  EXPECT_EQ(m.editor.state().insert, GetParam().insert);
  EXPECT_EQ(call.text, GetParam().insert == 1 ? "Xabc" : "Xbcd");
  EXPECT_EQ(m.Shape(), GetParam().found);
}

INSTANTIATE_TEST_SUITE_P(Shapes, FieldStartModeTest,
                         ::testing::Values(StartShapeCase{{6, 7}, 0}, StartShapeCase{{11, 12}, 0},
                                           StartShapeCase{{4, 7}, 0}, StartShapeCase{{3, 7}, 1},
                                           StartShapeCase{{0, 13}, 1},
                                           // The text console's hidden mark: 7 - 0x27 is negative.
                                           StartShapeCase{{0x27, 7}, 0},
                                           // A start line below the end line.
                                           StartShapeCase{{7, 2}, 0}));

TEST(FieldEditor, InsPersistsIntoAResumeCallButNotIntoAFreshOne) {
  Machine m;
  Call call{.text = "abcd"};
  m.Run(call, kIns + kCtrlA);
  EXPECT_EQ(call.exit_key, 1);
  EXPECT_EQ(m.Shape(), (CursorShape{6, 7}));  // the shape found is given back
  // The call still holds exit key 1 and so resumes. The cursor shape found now stands for
  // overwrite, yet X is inserted, so a resume call takes the mode from the remembered state and
  // not from the shape.
  m.Run(call, Typed("X") + kEnter);
  EXPECT_EQ(call.text, "Xabc");
  call.exit_key = 0;
  m.Run(call, Typed("Y") + kEnter);
  EXPECT_EQ(call.text, "Yabc");
}

// --- Empty text -------------------------------------------------------------

TEST(FieldEditor, EmptyTextReturnsAtOnce) {
  Machine m;
  Call first{.text = "abcdef", .row = 3, .column = 1};
  // Leaves a remembered field of width 6 with the cursor on cell 2, so the checks below can tell
  // kept values from newly set ones.
  m.Run(first, kRight + kRight + kCtrlA);
  const support::EditFieldState remembered = m.editor.state();
  const std::vector<uint8_t> before = m.Snapshot();
  const CursorShape shape = m.Shape();

  // 42 and 77 are marker values that must come back unchanged. As 77 is neither 1 nor 2, this
  // counts as a fresh call.
  Call empty{.text = "", .trimmed_length = 42, .exit_key = 77, .row = 10, .column = 20};
  // Queued so that an editor that wrongly waited for input would take it; the count of one key
  // left shows that no key was read.
  m.host.Add(CharKey(13));
  m.Run(empty, kNone);
  EXPECT_EQ(empty.text, "");
  EXPECT_EQ(empty.trimmed_length, 42);
  EXPECT_EQ(empty.exit_key, 77);
  EXPECT_EQ(m.Snapshot(), before);
  EXPECT_EQ(m.Shape(), shape);
  EXPECT_EQ(m.host.keys_left(), 1u);
  // The place is taken, the width and cursor are kept.
  EXPECT_EQ(m.editor.state().first_column, 19);
  // Column 20 becomes 19 counted from 0. With no cells, the first and last column are the same.
  EXPECT_EQ(m.editor.state().last_column, 19);
  EXPECT_EQ(m.editor.state().first_cell_offset, Machine::Offset(10, 20));
  EXPECT_EQ(m.editor.state().length, remembered.length);
  EXPECT_EQ(m.editor.state().last_cell_offset, remembered.last_cell_offset);
  EXPECT_EQ(m.editor.state().cursor_column, remembered.cursor_column);
}

// The empty call replaces the remembered place, so there is no field left to resume, and exit key
// 1 is then handled like a fresh call: it uses its own text, row and column. The checks at (3, 1)
// and (10, 20) show that neither earlier place was written to.
TEST(FieldEditor, ResumeAfterAnEmptyFreshCallStartsAfresh) {
  Machine m;
  Call first{.text = "abcdef", .row = 3, .column = 1};
  m.Run(first, kCtrlA);
  Call empty{.text = "", .row = 10, .column = 20};
  m.Run(empty, kNone);
  Call resume{.text = "xyz", .exit_key = 1, .row = 12, .column = 5};
  m.Run(resume, kRight + Typed("Q") + kEnter);
  EXPECT_EQ(resume.text, "xQz");
  EXPECT_EQ(m.Chars(12, 5, 3), "xQz");
  EXPECT_EQ(m.Chars(3, 1, 6), "abcdef");
  EXPECT_EQ(m.Chars(10, 20, 1), " ");
}

// Both resume selectors are tried on a new machine, where no field is remembered; the call must
// paint its own text at its own place.
TEST(FieldEditor, ResumeBeforeAnyFieldStartsAfresh) {
  for (const int16_t selector : {int16_t{1}, int16_t{2}}) {
    Machine m;
    Call call{.text = "abc", .exit_key = selector, .row = 7, .column = 3};
    m.Run(call, kEnter);
    EXPECT_EQ(m.Chars(7, 3, 3), "abc");
    EXPECT_EQ(m.Attributes(7, 3, 3), Repeat(static_cast<char>(kExitAttribute), 3));
    EXPECT_EQ(call.trimmed_length, 3);
    EXPECT_EQ(call.exit_key, 13);
  }
}

// --- Resume calls -------------------------------------------------------------

TEST(FieldEditor, CtrlAResumesWithTheScreenAndTheCursorLeft) {
  Machine m;
  Call call{.text = "abcdef", .upper_case = 1};
  // The cursor goes to cell 2, x is stored there as a capital and moves it on to cell 3. That is
  // where the resume call must find it, at column 9 + 3 = 12 counted from 0.
  m.Run(call, kRight + kRight + Typed("x") + kCtrlA);
  EXPECT_EQ(call.text, "ABXDEF");
  EXPECT_EQ(call.exit_key, 1);
  m.pc.SetCell(5, 15, 'z', 0x07);  // the caller changes the screen in between

  // Place, width and capitals are the remembered ones; Text is not read.
  Call resume{.text = "------", .exit_key = 1, .upper_case = 0, .exit_attribute = 0x4E,
              .edit_attribute = 0x2A, .row = 20, .column = 70};
  EXPECT_THROW(m.Run(resume, kNone), console::ScriptEnded);
  EXPECT_EQ(m.Attributes(5, 10, 6), Repeat(0x2A, 6));
  // The z stays small although capitals are remembered, because a resume call recolours the cells
  // without painting their characters again.
  EXPECT_EQ(m.Chars(5, 10, 6), "ABXDEz");
  EXPECT_EQ(m.Cursor(), std::make_pair(4, 12));

  resume.exit_key = 1;
  // The typed y turns into a capital although this call passes upper_case = 0. The exit attribute,
  // in contrast, is this call's own 0x4E.
  m.Run(resume, Typed("y") + kEnter);
  EXPECT_EQ(resume.text, "ABXYEz");
  EXPECT_EQ(resume.exit_key, 13);
  EXPECT_EQ(m.Attributes(5, 10, 6), Repeat(0x4E, 6));
  EXPECT_EQ(m.Cursor(), std::make_pair(4, 13));
}

// Alt-R and Alt-C paint with the edit attribute of the last fresh call; a
// resume call's own EditAttribute colours the field once and is forgotten.
TEST(FieldEditor, ResumeKeepsTheRememberedEditAttributeForAltRAndAltC) {
  for (const bool ctrl_b : {false, true}) {
    Machine m;
    Call call{.text = "abcdef"};
    // Both ways of resuming are tried. For Ctrl-B the default column 10 puts the cursor on the
    // first cell; Alt-C goes there anyway, so the expected screen is the same.
    m.Run(call, kRight + (ctrl_b ? kCtrlB : kCtrlA));
    Call resume{.text = "abcdef", .exit_key = static_cast<int16_t>(ctrl_b ? 2 : 1), .edit_attribute = 0x2A};
    EXPECT_THROW(m.Run(resume, kAltC + Typed("x")), console::ScriptEnded);
    EXPECT_EQ(m.Attributes(5, 10, 6), Repeat(kEditAttribute, 6)) << "Alt-C in a resume call";
    EXPECT_EQ(m.Chars(5, 10, 6), "x     ");

    resume.exit_key = 1;
    EXPECT_THROW(m.Run(resume, kNone), console::ScriptEnded);
    EXPECT_EQ(m.Attributes(5, 10, 6), Repeat(0x2A, 6));
    EXPECT_THROW(m.Run(resume, kAltR), console::ScriptEnded);
    EXPECT_EQ(m.Attributes(5, 10, 6), Repeat(kEditAttribute, 6)) << "Alt-R in a resume call";
    EXPECT_EQ(m.Chars(5, 10, 6), "abcdef");

    // And a resume call after a resume call still has the fresh call's.
    resume.exit_key = 1;
    resume.edit_attribute = 0x3B;
    // Ctrl-A leaves exit key 1 in the call, so the next Run resumes again without setting it. The
    // two other colours, 0x3B and 0x4C, would show up if either had replaced the remembered one.
    m.Run(resume, kAltR + kCtrlA);
    resume.edit_attribute = 0x4C;
    EXPECT_THROW(m.Run(resume, kAltR), console::ScriptEnded);
    EXPECT_EQ(m.Attributes(5, 10, 6), Repeat(kEditAttribute, 6)) << "second resume";
  }
}

TEST(FieldEditor, AnExitCodeOtherThanOneOrTwoGivesAFreshCall) {
  Machine m;
  Call call{.text = "abcdef"};
  m.Run(call, kRight + kRight + kTab);
  ASSERT_EQ(call.exit_key, 9);
  call.text = "uvwxyz";
  // A fresh call reads the new text and starts on the first cell. A resumed one would have put Q
  // on cell 2 of the old text and returned "abQdef".
  m.Run(call, Typed("Q") + kEnter);
  EXPECT_EQ(call.text, "Qvwxyz");
}

struct CtrlBCase {
  std::string name;
  int16_t column;
  std::string result;
  int16_t exit_key;
};

class FieldCtrlBTest : public ::testing::TestWithParam<CtrlBCase> {};

// The field covers columns 10 to 14, and columns outside it are brought to one of its ends. Column
// 12 is cell 2 and gives "abXde". On the last cell the X itself ends the call, so the exit key is
// 'X' and the Enter is not read. The cursor left by Right was on cell 1, which matches none of the
// expected results.
TEST_P(FieldCtrlBTest, PutsTheCursorAtColumnWithinTheField) {
  Machine m;
  Call call{.text = "abcde"};
  m.Run(call, kRight + kCtrlB);
  ASSERT_EQ(call.exit_key, 2);
  call.column = GetParam().column;
  m.Run(call, Typed("X") + kEnter);
  EXPECT_EQ(call.text, GetParam().result);
  EXPECT_EQ(call.exit_key, GetParam().exit_key);
}

INSTANTIATE_TEST_SUITE_P(Columns, FieldCtrlBTest,
                         ::testing::Values(CtrlBCase{"BeforeField", 3, "Xbcde", 13},
                                           CtrlBCase{"ColumnZeroWrapsPastTheEnd", 0, "abcdX", 'X'},
                                           CtrlBCase{"FirstCell", 10, "Xbcde", 13},
                                           CtrlBCase{"Inside", 12, "abXde", 13},
                                           CtrlBCase{"LastCell", 14, "abcdX", 'X'},
                                           CtrlBCase{"AfterField", 40, "abcdX", 'X'}),
                         [](const ::testing::TestParamInfo<CtrlBCase>& case_info) { return case_info.param.name; });

TEST(FieldEditor, ResumeTakesNumericOnlyAnew) {
  Machine m;
  Call call{.text = "    ", .numeric_only = 1};
  // The a is dropped and only the 1 is stored, which leaves the cursor on cell 1 for the b of the
  // next call.
  m.Run(call, Typed("a1") + kCtrlA);
  EXPECT_EQ(call.text, "1   ");
  call.numeric_only = 0;
  m.Run(call, Typed("b") + kEnter);
  EXPECT_EQ(call.text, "1b  ");
  // Enter left 13 here. Setting 1 by hand still resumes, as the field stays remembered after any
  // ending key.
  call.exit_key = 1;
  call.numeric_only = 0;
  m.Run(call, kCtrlA);
  call.numeric_only = 1;
  m.Run(call, Typed("c2") + kEnter);
  EXPECT_EQ(call.text, "1b2 ");
}

TEST(FieldEditor, ResumeWithAShorterTextStaysWithinIt) {
  Machine m;
  Call call{.text = "abcdefghij"};
  m.Run(call, kCtrlA);
  Call shorter{.text = "XY", .exit_key = 1};
  // Alt-C blanks all ten remembered cells, but Alt-R has only two characters to paint, so End
  // stops on cell 2, column 11 from 0.
  m.Run(shorter, kAltC + kAltR + kEnd + kEnter);
  EXPECT_EQ(shorter.text, "XY");
  EXPECT_EQ(m.Chars(5, 10, 10), "XY        ");
  EXPECT_EQ(shorter.trimmed_length, 2);
  EXPECT_EQ(m.Cursor(), std::make_pair(4, 11));

  // Without Alt-C the screen's tail stays, and the copy back still stops at
  // the end of Text while the trimmed length is the screen's.
  Call third{.text = "abcdefghij"};
  m.Run(third, kCtrlA);
  Call one{.text = "Q", .exit_key = 1};
  m.Run(one, kAltR + kEnter);
  EXPECT_EQ(one.text, "Q");
  EXPECT_EQ(m.Chars(5, 10, 10), "Qbcdefghij");
  // The trimmed length is measured on the screen, so after a resume call it can be larger than the
  // text handed back: 10 against 1 here. It must not be used as an index into Text without a
  // check.
  EXPECT_EQ(one.trimmed_length, 10);
}

TEST(FieldEditor, ResumeWithALongerTextCopiesTheFieldOnly) {
  Machine m;
  Call call{.text = "abc"};
  m.Run(call, kCtrlA);
  Call longer{.text = "0123456789", .exit_key = 1};
  m.Run(longer, Typed("X") + kAltR + kEnter);
  EXPECT_EQ(longer.text, "0123456789");  // Alt-R painted Text's first three
  EXPECT_EQ(m.Chars(5, 10, 4), "012 ");
  Call again{.text = "abc"};
  m.Run(again, kCtrlA);
  Call other{.text = "0123456789", .exit_key = 1};
  m.Run(other, Typed("X") + kEnter);
  // Three cells are copied back over the start of Text, and the characters from index 3 on stay as
  // the caller passed them.
  EXPECT_EQ(other.text, "Xbc3456789");
}

// --- Fields over more than one row --------------------------------------------

TEST(FieldEditor, FieldOf160CellsCoversTwoRows) {
  Machine m;
  const std::string text = Repeat('a', 79) + "B" + Repeat('c', 79) + "d";
  Call call{.text = text, .row = 13, .column = 1};
  // The parentheses select the constructor that makes 79 copies of the Right key. A second machine
  // is used for 80 copies so that its script also starts from the first cell.
  EXPECT_THROW(m.Run(call, Script(79, ExtendedKey(77))), console::ScriptEnded);
  EXPECT_EQ(m.pc.bios().CursorCell(), 12 * kColumns + 79);
  Machine n;
  Call next{.text = text, .row = 13, .column = 1};
  EXPECT_THROW(n.Run(next, Script(80, ExtendedKey(77))), console::ScriptEnded);
  EXPECT_EQ(n.pc.bios().CursorCell(), 13 * kColumns);  // row 14, column 1
  EXPECT_EQ(n.Cursor(), std::make_pair(12, 80));       // linear column past the row's end
}

TEST(FieldEditor, InsertionInTheFirstRowMovesTextIntoTheSecond) {
  Machine m;
  m.pc.bios().SetCursorShape({0, 7});
  const std::string text = Repeat('a', 79) + "B" + Repeat('c', 79) + "d";
  Call call{.text = text, .row = 13, .column = 1};
  m.Run(call, Typed("X") + kEnter);
  // All 160 cells move by one: the B goes from the end of row 13 to the start of row 14, and the d
  // in the last cell is lost.
  EXPECT_EQ(call.text, "X" + Repeat('a', 79) + "B" + Repeat('c', 79));
  EXPECT_EQ(m.pc.RowText(13), "X" + Repeat('a', 79));
  EXPECT_EQ(m.pc.RowText(14), "B" + Repeat('c', 79));
  EXPECT_EQ(call.trimmed_length, 160);
}

TEST(FieldEditor, RightOnTheLastCellOfATwoRowFieldEnds) {
  Machine m;
  Call call{.text = Repeat('a', 160), .row = 13, .column = 1};
  // End on a full field goes to the last cell, 159, and Right has nowhere to go from there, so it
  // ends the call.
  m.Run(call, kEnd + kRight);
  EXPECT_EQ(call.exit_key, -77);
  EXPECT_EQ(m.Cursor(), std::make_pair(12, 159));
  EXPECT_EQ(m.pc.RowText(14), Repeat('a', 80));
  EXPECT_EQ(m.Attributes(14, 1, 80), Repeat(static_cast<char>(kExitAttribute), 80));
  EXPECT_EQ(m.Attributes(15, 1, 1), "\x07");
}

TEST(FieldEditor, DeleteAcrossTheRowBoundary) {
  Machine m;
  // Cells 0 to 4 lie in columns 76 to 80 of row 2 and cells 5 to 9 in columns 1 to 5 of row 3, so
  // the g must move up from the second row.
  Call call{.text = "abcdefghij", .row = 2, .column = 76};
  m.Run(call, kDel + kEnter);
  EXPECT_EQ(call.text, "bcdefghij ");
  EXPECT_EQ(m.Chars(2, 76, 5), "bcdef");
  EXPECT_EQ(m.Chars(3, 1, 5), "ghij ");
}

// --- Adapter use ---------------------------------------------------------------

TEST(FieldEditor, DetectsTheAdapterOnTheFirstFreshCallOnly) {
  Machine m(1);
  Call call{.text = "ab"};
  m.Run(call, kEnter);
  EXPECT_EQ(m.screen.AdapterClass(), 1);
  EXPECT_EQ(m.screen.VideoSegment(), 0xB000);
  EXPECT_EQ(m.Chars(5, 10, 2), "ab");  // the monochrome buffer
  const uint64_t reads = m.pc.bios().port_reads(0x3BA);
  EXPECT_GT(reads, 0u);
  // Enter left exit key 13, so this is a second fresh call. The unchanged count of port reads
  // shows that the adapter is not detected again.
  m.Run(call, kEnter);
  EXPECT_EQ(m.pc.bios().port_reads(0x3BA), reads);
}

TEST(FieldEditor, EveryAccessIsTimedOnlyOnTheColourGraphicsAdapter) {
  Machine cga(3);
  Call call{.text = "abcd"};
  cga.Run(call, Typed("X") + kEnter);
  EXPECT_EQ(call.text, "Xbcd");
  // Paint, one write, the trimmed length, copy back and exit attributes.
  EXPECT_GE(cga.pc.bios().interrupt_disables(), 4u + 1u + 1u + 4u + 4u);
  // Interrupts must be on again at the end; a timed access that left them off would stop the
  // machine from getting its timer and keyboard interrupts.
  EXPECT_TRUE(cga.pc.bios().interrupts_enabled());

  Machine vga(7);
  Call same{.text = "abcd"};
  vga.Run(same, Typed("X") + kEnter);
  EXPECT_EQ(same.text, "Xbcd");
  EXPECT_EQ(vga.pc.bios().interrupt_disables(), 0u);
  EXPECT_EQ(vga.pc.bios().port_reads(0x3DA), 0u);
}

// --- Positions and widths the caller should not pass -----------------------------

struct ClampCase {
  std::string name;
  int width;
  int16_t row;
  int16_t column;
  int start_row;     // where the field lands, from 1
  int start_column;
  int cells;         // how many cells it keeps
};

class FieldClampTest : public ::testing::TestWithParam<ClampCase> {};

TEST_P(FieldClampTest, KeepsTheFieldOnThePage) {
  const ClampCase& c = GetParam();
  Machine m;
  const std::vector<uint8_t> before = m.Snapshot();
  std::string text;
  // The letters contain no blank, so the trimmed length equals the number of cells kept, and End
  // goes to the last of them.
  for (int i = 0; i < c.width; ++i) text.push_back(static_cast<char>('a' + i % 26));
  Call call{.text = text, .row = c.row, .column = c.column};
  m.Run(call, Typed("Z") + kEnd + kEnter);

  std::string expected = text;
  expected[0] = 'Z';
  EXPECT_EQ(call.text, expected);  // past the kept cells Text is left alone
  EXPECT_EQ(call.trimmed_length, c.cells);
  EXPECT_EQ(m.editor.state().length, c.cells);
  EXPECT_EQ(m.Cursor(), std::make_pair(c.start_row - 1, c.start_column - 1 + c.cells - 1));
  const uint16_t first = Machine::Offset(c.start_row, c.start_column);
  const uint16_t end = Machine::Offset(c.start_row, c.start_column, c.cells);
  const std::vector<uint8_t> after = m.Snapshot();
  // The field may end at byte 4096, the end of the 2048 cells of the page, and the comparison goes
  // on beyond that to catch a write past it.
  for (uint16_t offset = 0; offset < before.size(); ++offset) {
    if (offset >= first && offset < end) continue;
    ASSERT_EQ(after[offset], before[offset]) << "byte " << offset;
  }
  EXPECT_EQ(m.Chars(c.start_row, c.start_column, c.cells), expected.substr(0, static_cast<std::size_t>(c.cells)));
}

// The limits follow from the start position: column 70 leaves 256 - 69 = 187 cells, and row 25
// starts at cell 1920 and leaves 2048 - 1920 = 128. Only the low byte of the row counts, so 257 is
// row 1, while -3 becomes 253 and is brought down to 25. A column of 100 becomes 80, and the other
// four cells go on in the next row.
INSTANTIATE_TEST_SUITE_P(
    BadInput, FieldClampTest,
    ::testing::Values(ClampCase{"WidthOver255", 300, 1, 1, 1, 1, 255},
                      ClampCase{"Past256CellsOfTheRow", 200, 3, 70, 3, 70, 187},
                      ClampCase{"PastThePage", 200, 25, 1, 25, 1, 128},
                      ClampCase{"RowZero", 5, 0, 5, 1, 5, 5},
                      ClampCase{"RowBelowTheScreen", 5, 30, 5, 25, 5, 5},
                      ClampCase{"NegativeRow", 5, -3, 5, 25, 5, 5},
                      ClampCase{"OnlyTheLowByteOfRowCounts", 5, 257, 5, 1, 5, 5},
                      ClampCase{"ColumnZero", 5, 4, 0, 4, 1, 5},
                      ClampCase{"ColumnPastTheRow", 5, 4, 100, 4, 80, 5}),
    [](const ::testing::TestParamInfo<ClampCase>& case_info) { return case_info.param.name; });

}  // namespace
