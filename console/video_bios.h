#pragma once
// The video BIOS and the display hardware as the program sees them: video
// mode, active page, cursor shape and position, the BIOS data area bytes the
// program reads, the status ports and the two identification services.
//
// What the probes answer is set by an AdapterModel, so a test can make the
// machine look like any adapter; the terminal host uses the VGA one.
#include <array>
#include <cstdint>

namespace console {

struct AdapterModel {
  // Low byte of the CRTC base port in the BIOS data area (0x40:0x63):
  // 0xB4 for the monochrome port 0x3B4, 0xD4 for the colour port 0x3D4.
  uint8_t crtc_port_low = 0xD4;
  // Bit 7 of the monochrome status port 0x3BA flips on every n-th read
  // (a Hercules card's vertical retrace); 0 keeps it steady.
  uint32_t mono_status_flip_every = 0;
  // Int 10h AX=1A00h: present -> AL=1Ah and BL = display_code.
  bool has_display_combination = true;
  uint8_t display_code = 8;
  // Int 10h AH=12h BL=10h: present -> BH = ega_mono, CL = ega_switches.
  bool has_ega_information = true;
  uint8_t ega_mono = 0;
  uint8_t ega_switches = 0x09;

  // The machines of the adapter class table, 1 to 11.
  static AdapterModel ForClass(int adapter_class);
};

struct CursorShape {
  uint8_t start = 6;
  uint8_t end = 7;
  bool operator==(const CursorShape&) const = default;
  // Bit 0x20 of the start line makes the mark invisible.
  bool hidden() const { return (start & 0x20) != 0; }
  // Five scan lines or more is the tall (block) cursor.
  bool tall() const { return static_cast<int>(end) - static_cast<int>(start & 0x1F) >= 4; }
};

class VideoBios {
 public:
  static constexpr uint8_t kMonoCrtcLow = 0xB4;  // CRTC port 0x3B4
  static constexpr uint8_t kColumns = 80;
  static constexpr uint8_t kRows = 25;
  static constexpr uint16_t kPageLength = 0x1000;  // BIOS data word 0x40:0x4C

  explicit VideoBios(const AdapterModel& adapter = AdapterModel{});

  const AdapterModel& adapter() const { return adapter_; }

  // Paragraph of the text buffer that the BIOS uses for the current mode.
  uint16_t TextSegment() const { return adapter_.crtc_port_low == kMonoCrtcLow ? 0xB000 : 0xB800; }

  // Int 10h services.
  void GetVideoMode(uint8_t& mode, uint8_t& columns, uint8_t& page) const;  // AH=0Fh
  void ReadCursor(uint8_t page, CursorShape& shape, uint8_t& row, uint8_t& column) const;  // AH=03h
  void SetCursorShape(CursorShape shape);  // AH=01h
  // AH=02h: the cursor lands on cell row * columns + column of the page, so a
  // column past the row's end shows it on a following row.
  void SetCursorPosition(uint8_t page, uint8_t row, uint8_t column) { cursor_[page & 7] = {row, column}; }
  // AX=1A00h; registers in and out as the BIOS has them.
  void DisplayCombination(uint8_t& al, uint8_t& bl) const;
  // AH=12h BL=10h.
  void EgaInformation(uint8_t& bh, uint8_t& bl, uint8_t& cl) const;

  // BIOS data area (segment 0x40); offsets not modelled read as 0.
  uint8_t ReadBiosDataByte(uint16_t offset) const;
  uint16_t ReadBiosDataWord(uint16_t offset) const;

  // Hardware ports: 0x3BA and 0x3DA; other ports read 0xFF.
  uint8_t InPort(uint16_t port);
  // Interrupt flag, for the timed accesses.
  void DisableInterrupts();
  void EnableInterrupts();
  bool interrupts_enabled() const { return interrupts_enabled_; }

  // Read-back for the host and for tests.
  CursorShape cursor_shape() const { return shape_; }
  uint8_t active_page() const { return 0; }
  // Cell index (row * 80 + column) of the cursor on the active page.
  uint16_t CursorCell() const;
  uint64_t port_reads(uint16_t port) const;
  uint64_t interrupt_disables() const { return interrupt_disables_; }

 private:
  AdapterModel adapter_;
  CursorShape shape_;
  std::array<uint8_t, 2> cursor_[8]{};  // row, column per page
  bool interrupts_enabled_ = true;
  uint64_t interrupt_disables_ = 0;
  uint64_t mono_status_reads_ = 0;
  uint64_t colour_status_reads_ = 0;
};

}  // namespace console
