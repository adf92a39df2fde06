#include "console/video_bios.h"

namespace console {
namespace {
constexpr uint8_t kMonoPort = VideoBios::kMonoCrtcLow;
}  // namespace

AdapterModel AdapterModel::ForClass(int adapter_class) {
  AdapterModel m;
  m.has_display_combination = false;
  m.has_ega_information = false;
  switch (adapter_class) {
    case 1:  // MDA
      m.crtc_port_low = kMonoPort;
      break;
    case 2:  // Hercules: vertical retrace toggles bit 7 of 0x3BA
      m.crtc_port_low = kMonoPort;
      m.mono_status_flip_every = 100;
      break;
    case 3:  // CGA
      break;
    case 4:  // EGA on a monochrome display
      m.crtc_port_low = kMonoPort;
      m.has_ega_information = true;
      m.ega_mono = 1;
      m.ega_switches = 0x0B;
      break;
    case 5:  // EGA in colour
      m.has_ega_information = true;
      m.ega_switches = 0x09;
      break;
    case 6:  // VGA while the BIOS reports the monochrome CRTC
      m.crtc_port_low = kMonoPort;
      m.has_display_combination = true;
      m.display_code = 8;
      m.has_ega_information = true;
      break;
    case 7:  // VGA, analog colour
      m.has_display_combination = true;
      m.display_code = 8;
      m.has_ega_information = true;
      break;
    case 8:  // MCGA, analog monochrome
      m.has_display_combination = true;
      m.display_code = 0x0B;
      break;
    case 9:  // MCGA, analog colour
      m.has_display_combination = true;
      m.display_code = 0x0C;
      break;
    case 10:  // EGA in colour, switches with bits 1 and 2 set
      m.has_ega_information = true;
      m.ega_switches = 0x06;
      break;
    case 11:  // VGA, analog monochrome on the colour CRTC
      m.has_display_combination = true;
      m.display_code = 7;
      m.has_ega_information = true;
      break;
    default:  // the terminal's own machine
      return AdapterModel{};
  }
  return m;
}

VideoBios::VideoBios(const AdapterModel& adapter) : adapter_(adapter) {
  // Power-on underline cursor: lines 11-12 of a 14-line cell, 6-7 of an 8-line one.
  shape_ = adapter_.crtc_port_low == kMonoPort ? CursorShape{11, 12} : CursorShape{6, 7};
}

void VideoBios::GetVideoMode(uint8_t& mode, uint8_t& columns, uint8_t& page) const {
  mode = adapter_.crtc_port_low == kMonoPort ? 7 : 3;
  columns = kColumns;
  page = active_page();
}

void VideoBios::ReadCursor(uint8_t page, CursorShape& shape, uint8_t& row, uint8_t& column) const {
  shape = shape_;
  const auto& pos = cursor_[page & 7];
  row = pos[0];
  column = pos[1];
}

void VideoBios::SetCursorShape(CursorShape shape) { shape_ = shape; }

uint16_t VideoBios::CursorCell() const {
  const auto& pos = cursor_[active_page()];
  return static_cast<uint16_t>(pos[0] * kColumns + pos[1]);
}

void VideoBios::DisplayCombination(uint8_t& al, uint8_t& bl) const {
  if (!adapter_.has_display_combination) return;  // no such service: registers unchanged
  al = 0x1A;
  bl = adapter_.display_code;
}

void VideoBios::EgaInformation(uint8_t& bh, uint8_t& bl, uint8_t& cl) const {
  if (!adapter_.has_ega_information) return;  // BL stays 10h
  bh = adapter_.ega_mono;
  bl = 3;  // 256 KiB
  cl = adapter_.ega_switches;
}

uint8_t VideoBios::ReadBiosDataByte(uint16_t offset) const {
  switch (offset) {
    case 0x49: return adapter_.crtc_port_low == kMonoPort ? 7 : 3;
    case 0x4A: return kColumns;
    case 0x4C: return kPageLength & 0xFF;
    case 0x4D: return kPageLength >> 8;
    case 0x62: return active_page();
    case 0x63: return adapter_.crtc_port_low;
    case 0x64: return 0x03;
    case 0x84: return kRows - 1;
    default: return 0;
  }
}

uint16_t VideoBios::ReadBiosDataWord(uint16_t offset) const {
  return static_cast<uint16_t>(ReadBiosDataByte(offset) |
                               (ReadBiosDataByte(static_cast<uint16_t>(offset + 1)) << 8));
}

uint8_t VideoBios::InPort(uint16_t port) {
  if (port == 0x3BA) {
    ++mono_status_reads_;
    const uint32_t every = adapter_.mono_status_flip_every;
    const bool high = every != 0 && (mono_status_reads_ / every) % 2 == 1;
    return high ? 0x80 : 0x00;
  }
  if (port == 0x3DA) {
    // Bit 0 goes high for two reads out of every four: a retrace that a
    // waiting loop always sees begin and end.
    const bool retrace = (colour_status_reads_++ % 4) >= 2;
    return retrace ? 0x01 : 0x00;
  }
  return 0xFF;
}

uint64_t VideoBios::port_reads(uint16_t port) const {
  if (port == 0x3BA) return mono_status_reads_;
  if (port == 0x3DA) return colour_status_reads_;
  return 0;
}

void VideoBios::DisableInterrupts() {
  interrupts_enabled_ = false;
  ++interrupt_disables_;
}

void VideoBios::EnableInterrupts() { interrupts_enabled_ = true; }

}  // namespace console
