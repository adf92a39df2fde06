#include "console/text_console.h"

#include <array>
#include <cstring>

#include "console/error_stop.h"
#include "console/pc.h"

namespace console {
namespace {
constexpr uint16_t kSite = 0x1A20;  // location codes of console output
constexpr CursorShape kHiddenMark{0x27, 7};

// Whether any of the eight bytes of `word` is below 32, where the control
// characters lie: subtracting 32 from each byte borrows into its top bit
// only for those (a byte of 128 or more has that bit set already and is
// masked out by ~word).
bool HasControlByte(uint64_t word) {
  constexpr uint64_t kOnes = 0x0101010101010101u;
  return ((word - 32 * kOnes) & ~word & (0x80 * kOnes)) != 0;
}
}  // namespace

std::string TextConsole::NumberText(int64_t value) {
  std::string text = value < 0 ? "-" : " ";
  const uint64_t magnitude = value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
  text += std::to_string(magnitude);
  text += ' ';
  return text;
}

void TextConsole::Touch() {
  if (touched_) return;
  touched_ = true;
  pc_.bios().SetCursorShape(kHiddenMark);
}

void TextConsole::SyncBiosCursor() {
  const int column = column_ > kColumns ? kColumns : column_;
  pc_.bios().SetCursorPosition(pc_.bios().active_page(), static_cast<uint8_t>(row_ - 1),
                               static_cast<uint8_t>(column - 1));
}

void TextConsole::MoveCursor(int row, int column, int show) {
  Touch();
  if (row < 1 || row > 25 || column < 1 || column > kColumns || show < -1 || show > 1)
    throw ErrorStop(messages::kIllegalFunctionCall, {kSite, 0x0010});
  row_ = row;
  column_ = column;
  if (show == 0) pc_.bios().SetCursorShape(kHiddenMark);
  if (show == 1) pc_.bios().SetCursorShape(pc_.startup_shape());
  SyncBiosCursor();
}

void TextConsole::BlankRow(int row) {
  static constexpr std::array<char, kColumns> kBlanks = [] {
    std::array<char, kColumns> blanks{};
    blanks.fill(' ');
    return blanks;
  }();
  pc_.SetCells(row, 1, std::string_view(kBlanks.data(), kBlanks.size()), kAttribute);
}

void TextConsole::ScrollUp() {
  pc_.CopyCells(2, 1, 1, 1, (kTextRows - 1) * kColumns);
  BlankRow(kTextRows);
}

void TextConsole::LineBreak() {
  if (row_ >= kTextRows) {
    ScrollUp();
    row_ = kTextRows;
  } else {
    ++row_;
  }
  column_ = 1;
}

void TextConsole::PutCell(uint8_t c) {
  if (column_ > kColumns) LineBreak();
  pc_.SetCell(row_, column_, c, kAttribute);
  ++column_;
}

void TextConsole::PutCharacter(uint8_t c) {
  switch (c) {
    case 7:
      SoundBell();
      break;
    case 9:
      do PutCell(' ');
      while ((column_ - 1) % 8 != 0 && column_ <= kColumns);
      break;
    case 10:
    case 13:
      LineBreak();
      break;
    case 11:
      row_ = 1;
      column_ = 1;
      break;
    case 12:
      ClearScreen();
      break;
    case 28:
      if (column_ < kColumns) ++column_;
      break;
    case 29:
      if (column_ > 1) --column_;
      break;
    case 30:
      if (row_ > 1) --row_;
      break;
    case 31:
      if (row_ < kTextRows) ++row_;
      break;
    default:
      PutCell(c);
  }
}

void TextConsole::PrintText(std::string_view text, bool line_end) {
  Touch();
  const int room = kColumns + 1 - column_;
  if (column_ != 1 && static_cast<int64_t>(text.size()) > room) LineBreak();
  // Runs of characters that only show go into the row in one piece; what
  // they leave is what PutCharacter leaves character by character.
  std::size_t at = 0;
  while (at < text.size()) {
    const auto c = static_cast<uint8_t>(text[at]);
    if (ActsInstead(c)) {
      PutCharacter(c);
      ++at;
      continue;
    }
    if (column_ > kColumns) LineBreak();
    const auto fits = static_cast<std::size_t>(kColumns + 1 - column_);
    const std::size_t limit = text.size() - at < fits ? text.size() : at + fits;
    std::size_t end = at;
    // Eight at a time while none is a control character, then one by one.
    for (uint64_t word = 0; limit - end >= sizeof word; end += sizeof word) {
      std::memcpy(&word, text.data() + end, sizeof word);
      if (HasControlByte(word)) break;
    }
    while (end < limit && !ActsInstead(static_cast<uint8_t>(text[end]))) ++end;
    pc_.SetCells(row_, column_, text.substr(at, end - at), kAttribute);
    column_ += static_cast<int>(end - at);
    at = end;
  }
  if (line_end) LineBreak();
  SyncBiosCursor();
}

bool TextConsole::ActsInstead(uint8_t c) {
  // Bell, tab, line feed, home, form feed, carriage return and the four
  // cursor moves 28 to 31.
  constexpr uint32_t kActing = (1u << 7) | (1u << 9) | (1u << 10) | (1u << 11) | (1u << 12) | (1u << 13) |
                               (1u << 28) | (1u << 29) | (1u << 30) | (1u << 31);
  return c < 32 && ((kActing >> c) & 1u) != 0;
}

void TextConsole::PrintNumber(int16_t value, bool line_end) { PrintText(NumberText(value), line_end); }

void TextConsole::PrintNumber(int32_t value, bool line_end) { PrintText(NumberText(value), line_end); }

void TextConsole::PrintSpaces(int n) {
  Touch();
  if (n < 0) n = 0;
  int target = column_ + n;
  if (target > kColumns) {
    target %= kColumns;
    if (target == 0) target = 1;
  }
  if (target < column_) {
    LineBreak();
    while (column_ < target) PutCell(' ');
  } else {
    for (int i = 0; i < n; ++i) PutCell(' ');
  }
  SyncBiosCursor();
}

void TextConsole::ClearScreen() {
  Touch();
  for (int row = 1; row <= kTextRows; ++row) BlankRow(row);
  row_ = 1;
  column_ = 1;
  SyncBiosCursor();
}

void TextConsole::SoundBell() { pc_.host().Bell(); }

void TextConsole::PrintPlain(std::string_view text) {
  Touch();
  for (const char ch : text) PutCell(static_cast<uint8_t>(ch));
  SyncBiosCursor();
}

}  // namespace console
