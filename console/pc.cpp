/*
 * Assembles the machine from its parts and turns screen rows and columns, counted from 1, into
 * addresses in video memory. The BIOS supplies the segment and CellOffset the offset, so the
 * adapter model decides which buffer the cells land in. Bounds are checked in the video memory,
 * not here.
 */
#include "console/pc.h"

namespace console {

// Members initialize in declaration order: startup_shape_ needs bios_ built first, and files_
// needs host_files_.
Pc::Pc(Host& host, std::string folder, const AdapterModel& adapter)
    : host_(host),
      bios_(adapter),
      startup_shape_(bios_.cursor_shape()),
      host_files_(std::move(folder)),
      files_(host_files_),
      keyboard_(*this),
      screen_(*this) {
  // The power-on screen: blanks in light grey.
  for (int row = 1; row <= VideoBios::kRows; ++row)
    for (int column = 1; column <= VideoBios::kColumns; ++column) SetCell(row, column, ' ', 7);
}

// Two bytes per cell: row 2, column 1 gives 160. Nothing is range-checked, so column 81 of row 1
// gives 160 too.
uint16_t Pc::CellOffset(int row, int column) const {
  const int page = bios_.active_page();
  return static_cast<uint16_t>(page * VideoBios::kPageLength +
                               ((row - 1) * VideoBios::kColumns + (column - 1)) * 2);
}

uint8_t Pc::CharAt(int row, int column) const {
  return video_.Read(bios_.TextSegment(), CellOffset(row, column));
}

uint8_t Pc::AttributeAt(int row, int column) const {
  return video_.Read(bios_.TextSegment(), static_cast<uint16_t>(CellOffset(row, column) + 1));
}

void Pc::SetCell(int row, int column, uint8_t character, uint8_t attribute) {
  video_.WriteCell(bios_.TextSegment(), CellOffset(row, column), character, attribute);
}

void Pc::SetCells(int row, int column, std::string_view text, uint8_t attribute) {
  video_.WriteCells(bios_.TextSegment(), CellOffset(row, column),
                    std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(text.data()), text.size()), attribute);
}

void Pc::CopyCells(int from_row, int from_column, int to_row, int to_column, int count) {
  // Copying forwards suits moves towards the page start, such as scrolling up; an overlapping move
  // towards the end would repeat cells.
  video_.MoveCells(bios_.TextSegment(), CellOffset(from_row, from_column), CellOffset(to_row, to_column),
                   static_cast<uint16_t>(count), false);
}

std::span<const uint8_t> Pc::TextPage() const {
  return video_.View(bios_.TextSegment(), CellOffset(1, 1), std::size_t{VideoBios::kRows} * VideoBios::kColumns * 2);
}

std::size_t Pc::TextPageIndex() const { return VideoMemory::IndexOf(bios_.TextSegment(), CellOffset(1, 1)); }

std::string Pc::RowText(int row) const {
  std::string text;
  for (int column = 1; column <= VideoBios::kColumns; ++column)
    text.push_back(static_cast<char>(CharAt(row, column)));
  return text;
}

void Pc::EndProgram() {
  files_.CloseAllFiles();
  // Undoes any shape set since construction, including the hidden mark from console output; the
  // cursor position stays.
  bios_.SetCursorShape(startup_shape_);
}

}  // namespace console
