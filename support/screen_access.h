#pragma once
// Direct access to the text screen buffer, without the BIOS.  The adapter is
// found once: it decides where the buffer lies, whether each access has to
// wait for a horizontal retrace (the colour graphics adapter shows snow
// otherwise) and whether character cells are monochrome-sized.
//
// A place in the buffer is a paragraph and a byte offset within it.  Offsets
// are 16-bit and wrap as real-mode offsets do; an address that falls outside
// the 64 KiB buffer reads as 0 and is not written (console::VideoMemory).
#include <cstdint>
#include <type_traits>

namespace console {
class Pc;
}

namespace support {

class ScreenAccess {
 public:
  static constexpr uint16_t kMonoSegment = 0xB000;
  static constexpr uint16_t kColourSegment = 0xB800;
  static constexpr uint16_t kColourStatusPort = 0x3DA;
  static constexpr uint16_t kMonoStatusPort = 0x3BA;

  explicit ScreenAccess(console::Pc& pc) : pc_(pc) {}
  ScreenAccess(const ScreenAccess&) = delete;
  ScreenAccess& operator=(const ScreenAccess&) = delete;

  // Sets VideoSegment, SnowPort and AdapterClass; once set, a later call
  // changes nothing.
  void DetectAdapter();

  uint16_t VideoSegment() const { return video_segment_; }
  uint16_t SnowPort() const { return snow_port_; }
  uint16_t AdapterClass() const { return adapter_class_; }

  // Every access takes the port value first (callers pass SnowPort): when its
  // low 8 bits are not 0, each single byte or cell access waits for the start
  // of a horizontal retrace with interrupts held off.  Cells are the character
  // in the low byte and the attribute in the high byte.
  //
  // These step `offset` on past what they read or wrote: one byte or one cell.
  uint8_t ReadScreenByte(uint16_t port, uint16_t segment, uint16_t& offset);
  uint16_t ReadScreenCell(uint16_t port, uint16_t segment, uint16_t& offset);
  void WriteScreenByte(uint16_t port, uint16_t segment, uint16_t& offset, uint8_t value);
  void WriteScreenCell(uint16_t port, uint16_t segment, uint16_t& offset, uint16_t cell);

  // Writes `cell` into `count` consecutive cells from `offset` on.
  void FillScreenCells(uint16_t port, uint16_t segment, uint16_t offset, uint16_t count, uint16_t cell);
  // Copies `count` cells one at a time.  `source` and `destination` are the
  // first (lowest) cells of the two runs in either direction; forwards the
  // copy starts with those cells, backwards with the runs' last cells, so a
  // backward move to a place after the source shifts a run on intact.
  void MoveScreenCells(uint16_t port, uint16_t segment, uint16_t source, uint16_t destination, uint16_t count,
                       bool backwards);

 private:
  static bool IsTimed(uint16_t port) { return (port & 0xFF) != 0; }
  // Waits for the display to leave any retrace, holds off interrupts and waits
  // for the next one to begin.
  void BeginTimedAccess();
  void EndTimedAccess();
  // Runs one access, within a retrace when the port asks for timing.
  template <typename Access>
  auto Timed(uint16_t port, Access access) {
    const bool timed = IsTimed(port);
    if (timed) BeginTimedAccess();
    if constexpr (std::is_void_v<decltype(access())>) {
      access();
      if (timed) EndTimedAccess();
    } else {
      const auto result = access();
      if (timed) EndTimedAccess();
      return result;
    }
  }
  uint8_t PeekByte(uint16_t segment, uint16_t offset) const;
  void PokeByte(uint16_t segment, uint16_t offset, uint8_t value);
  uint16_t PeekCell(uint16_t segment, uint16_t offset) const;
  void PokeCell(uint16_t segment, uint16_t offset, uint16_t cell);
  // Moves or fills one cell, timed when the port asks for it.
  void CopyCell(uint16_t port, uint16_t segment, uint16_t source, uint16_t destination);
  void StoreCell(uint16_t port, uint16_t segment, uint16_t offset, uint16_t cell);

  console::Pc& pc_;
  uint16_t video_segment_ = 0;
  uint16_t snow_port_ = 0;
  uint16_t adapter_class_ = 0;
};

}  // namespace support
