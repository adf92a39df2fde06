/*
 * Appends terminal control bytes to one buffer and tracks the state those bytes leave the terminal
 * in, so that later requests send only the difference. ChooseMove prices the possible cursor moves
 * and Move writes the cheapest; both measure from the tracked cell. Rendition changes send single
 * attributes where they can and fall back on a full reset. Once Forget has marked the state
 * unknown, the next move uses the absolute address and the next rendition change starts with a
 * reset.
 */
#include "host/update_writer.h"

#include <utility>

namespace host {
namespace {

// Repeating a one-cell move is worth it only this many times.
constexpr int kMostRepeats = 4;

}  // namespace

UpdateWriter::UpdateWriter(TerminalCaps caps) : caps_(std::move(caps)) {}

void UpdateWriter::SetSize(int rows, int columns) {
  rows_ = rows;
  columns_ = columns;
  // After a shrink the tracked cell may no longer exist: with the cursor at column 99 and a new
  // width of 80 the position is dropped, and the next move is an absolute one.
  if (cursor_known_ && (row_ >= rows || column_ >= columns)) cursor_known_ = false;
}

void UpdateWriter::Forget() {
  cursor_known_ = false;
  rendition_known_ = false;
}

std::string UpdateWriter::Take() {
  std::string taken;
  // The tracked cursor and rendition are kept, so the bytes taken must reach the terminal before
  // any written later.
  taken.swap(out_);
  return taken;
}

void UpdateWriter::ResetAttributes() {
  out_ += caps_.exit_attributes.empty() ? std::string_view("\033[m") : std::string_view(caps_.exit_attributes);
  rendition_ = Rendition{};
  rendition_known_ = true;
}

void UpdateWriter::ClearScreen() {
  // The reset comes first because many terminals fill erased cells with the current background.
  ResetAttributes();
  if (!caps_.clear.empty()) {
    out_ += caps_.clear;
  } else {
    caps_.address.AppendTo(out_, 0, 0);
    out_ += "\033[J";
  }
  cursor_known_ = true;
  row_ = column_ = 0;
}

void UpdateWriter::ChangeRendition(const Rendition& wanted) {
  const Rendition& now = rendition_;
  // An attribute goes off, or a colour back to the terminal's own, only
  // with all of them.
  if (!rendition_known_ || (now.bold && !wanted.bold) || (now.blink && !wanted.blink) ||
      (now.reverse && !wanted.reverse) || (wanted.foreground < 0 && now.foreground >= 0) ||
      (wanted.background < 0 && now.background >= 0))
    ResetAttributes();
  // After a reset rendition_ holds the defaults, so these tests send again whatever is still
  // wanted. From bold in colour 1 to plain colour 1, the reset drops both and only the foreground
  // is sent.
  if (wanted.bold && !rendition_.bold) out_ += caps_.bold;
  if (wanted.blink && !rendition_.blink) out_ += caps_.blink;
  if (wanted.reverse && !rendition_.reverse) out_ += caps_.reverse;
  if (wanted.foreground >= 0 && wanted.foreground != rendition_.foreground)
    caps_.foreground.AppendTo(out_, wanted.foreground);
  if (wanted.background >= 0 && wanted.background != rendition_.background)
    caps_.background.AppendTo(out_, wanted.background);
  rendition_ = wanted;
  rendition_known_ = true;
}

UpdateWriter::Choice UpdateWriter::ChooseMove(int row, int column) const {
  if (cursor_known_ && row == row_ && column == column_) return {};
  Choice best{Way::kAddress, caps_.address.Length(row, column)};
  const auto consider = [&best](Way way, std::size_t cost) {
    // A cost of 0 means the description lacks the sequence, so it must not win. On a tie the
    // earlier candidate stays.
    if (cost > 0 && cost < best.cost) best = {way, cost};
  };
  if (!cursor_known_) return best;
  if (row == row_) {
    if (column == 0) consider(Way::kReturn, caps_.line_start.size());
    // The cursor's own cell was dealt with at the top, so the distance is at least 1 here and the
    // else branch below is a move to the right.
    const int distance = column > column_ ? column - column_ : column_ - column;
    if (column < column_) {
      if (distance <= kMostRepeats) consider(Way::kLeft1, caps_.left1.size() * static_cast<std::size_t>(distance));
      if (!caps_.left_by.empty()) consider(Way::kLeft, caps_.left_by.Length(distance));
    } else {
      if (distance <= kMostRepeats)
        consider(Way::kRight1, caps_.right1.size() * static_cast<std::size_t>(distance));
      if (!caps_.right_by.empty()) consider(Way::kRight, caps_.right_by.Length(distance));
    }
    if (!caps_.to_column.empty()) consider(Way::kColumn, caps_.to_column.Length(column));
  } else if (column == column_ && !caps_.to_row.empty()) {
    consider(Way::kRow, caps_.to_row.Length(row));
  }
  return best;
}

// Prices the move alone, without the attribute reset that Move may put before it.
std::size_t UpdateWriter::MoveCost(int row, int column) const { return ChooseMove(row, column).cost; }

void UpdateWriter::Move(int row, int column) {
  const Choice choice = ChooseMove(row, column);
  if (choice.way == Way::kNone) return;
  // Some terminals draw garbage when the cursor moves with attributes on.
  if (!caps_.move_in_attributes && (!rendition_known_ || rendition_.bold || rendition_.blink || rendition_.reverse))
    ResetAttributes();
  // Meaningful only for the relative moves, which ChooseMove offers only while the cursor is
  // known.
  const int distance = column > column_ ? column - column_ : column_ - column;
  switch (choice.way) {
    case Way::kNone:
      break;
    case Way::kAddress:
      caps_.address.AppendTo(out_, row, column);
      break;
    case Way::kReturn:
      out_ += caps_.line_start;
      break;
    case Way::kLeft1:
      for (int i = 0; i < distance; ++i) out_ += caps_.left1;
      break;
    case Way::kLeft:
      caps_.left_by.AppendTo(out_, distance);
      break;
    case Way::kRight1:
      for (int i = 0; i < distance; ++i) out_ += caps_.right1;
      break;
    case Way::kRight:
      caps_.right_by.AppendTo(out_, distance);
      break;
    case Way::kColumn:
      caps_.to_column.AppendTo(out_, column);
      break;
    case Way::kRow:
      caps_.to_row.AppendTo(out_, row);
      break;
  }
  cursor_known_ = true;
  row_ = row;
  column_ = column;
}

bool UpdateWriter::PutInLastColumn(std::string_view glyph) {
  if (row_ >= rows_ - 1 && caps_.auto_margins && !caps_.margin_glitch) {
    // The terminal would scroll as soon as the glyph is in.
    if (caps_.margins_off.empty() || caps_.margins_on.empty()) return false;
    // With wrapping off the glyph can fill the corner without a scroll. It is switched on again at
    // once, since the rest of the output expects the terminal's usual margins.
    out_ += caps_.margins_off;
    out_ += glyph;
    out_ += caps_.margins_on;
  } else {
    out_ += glyph;
  }
  cursor_known_ = false;
  return true;
}

void UpdateWriter::EraseToEndOfLine() { out_ += caps_.erase_line; }

}  // namespace host
