#pragma once
// The PC that the editor runs on: screen buffer, video BIOS, keyboard,
// console output and file channels, all owned by one object.  A test builds
// a fresh one around a headless host and a temporary folder.
#include <span>
#include <string>
#include <string_view>

#include "console/file_channels.h"
#include "console/host.h"
#include "console/host_files.h"
#include "console/keyboard.h"
#include "console/text_console.h"
#include "console/video_bios.h"
#include "console/video_memory.h"

namespace console {

class Pc {
 public:
  explicit Pc(Host& host, std::string folder = ".", const AdapterModel& adapter = AdapterModel{});
  Pc(const Pc&) = delete;
  Pc& operator=(const Pc&) = delete;

  Host& host() { return host_; }
  VideoMemory& video() { return video_; }
  const VideoMemory& video() const { return video_; }
  VideoBios& bios() { return bios_; }
  const VideoBios& bios() const { return bios_; }
  Keyboard& keyboard() { return keyboard_; }
  const Keyboard& keyboard() const { return keyboard_; }
  TextConsole& screen() { return screen_; }
  HostFiles& host_files() { return host_files_; }
  FileChannels& files() { return files_; }

  // Cell (row and column from 1) of the active text page, for hosts and tests.
  uint8_t CharAt(int row, int column) const;
  uint8_t AttributeAt(int row, int column) const;
  void SetCell(int row, int column, uint8_t character, uint8_t attribute);
  // The characters from (row, column) on along the page, one cell each, as
  // SetCell for each would leave them.
  void SetCells(int row, int column, std::string_view text, uint8_t attribute);
  // Copies `count` cells along the page from (from_row, from_column) to
  // (to_row, to_column), the first cell first, as SetCell of each one's
  // character and attribute would.
  void CopyCells(int from_row, int from_column, int to_row, int to_column, int count);
  // The 80x25 cells of the active page, character then attribute each.
  std::span<const uint8_t> TextPage() const;
  // Where the active page starts in video memory (an index for
  // VideoMemory::ChangedSince); meaningful while TextPage() is not empty.
  std::size_t TextPageIndex() const;
  // A screen row's characters as bytes.
  std::string RowText(int row) const;

  // Cursor shape at power-on, given back at the end.
  CursorShape startup_shape() const { return startup_shape_; }
  // Closes every channel and gives the cursor its start-up shape.
  void EndProgram();

 private:
  uint16_t CellOffset(int row, int column) const;

  Host& host_;
  VideoMemory video_;
  VideoBios bios_;
  CursorShape startup_shape_;
  HostFiles host_files_;
  FileChannels files_;
  Keyboard keyboard_;
  TextConsole screen_;
};

}  // namespace console
