/*
 * Identifies the display adapter once, then reads, writes, fills and moves bytes and cells in its
 * buffer. Detection runs from port reads to BIOS queries and stops at the first match, so the
 * order of the tests decides the class. It also leaves the segment and snow port that callers hand
 * back with each access. Timed wraps the plain peeks and pokes in a retrace wait when that port
 * asks for one; an untimed block move goes to video memory as a whole.
 */
#include "support/screen_access.h"

#include "console/pc.h"

namespace support {
namespace {

constexpr uint16_t kCrtcPortByte = 0x63;  // BIOS data area, low byte of the CRTC port
constexpr uint8_t kMonoCrtc = 0xB4;
constexpr uint32_t kRetraceReads = 0x8000;  // re-reads of 0x3BA that may show a Hercules retrace
constexpr uint8_t kServicePresent = 0x1A;   // AL after a display combination call that exists
constexpr uint8_t kNoEgaAnswer = 0x10;      // BL left as passed when no EGA BIOS answers

uint16_t Step(uint16_t offset, uint16_t by) { return static_cast<uint16_t>(offset + by); }

}  // namespace

void ScreenAccess::DetectAdapter() {
  // Class 0 means not detected yet; every path below sets a nonzero class.
  if (adapter_class_ != 0) return;
  console::VideoBios& bios = pc_.bios();
  video_segment_ = kColourSegment;
  const bool mono_crtc = bios.ReadBiosDataByte(kCrtcPortByte) == kMonoCrtc;

  if (mono_crtc) {
    video_segment_ = kMonoSegment;
    // Only a Hercules card toggles bit 7 (its vertical retrace); an MDA keeps it steady.
    const uint8_t noted = bios.InPort(kMonoStatusPort) & 0x80;
    // The first change of bit 7 settles class 2; a bit that holds through all 32768 reads leads on
    // to the BIOS queries.
    for (uint32_t read = 0; read < kRetraceReads; ++read) {
      if ((bios.InPort(kMonoStatusPort) & 0x80) != noted) {
        adapter_class_ = 2;
        return;
      }
    }
  }

  uint8_t al = 0x00;  // AX = 1A00h
  uint8_t bl = 0;
  bios.DisplayCombination(al, bl);
  if (al == kServicePresent) {
    if (bl == 7) {
      adapter_class_ = mono_crtc ? 6 : 11;
      return;
    }
    if (bl == 8) {
      adapter_class_ = mono_crtc ? 6 : 7;
      return;
    }
  }

  uint8_t bh = 0;
  uint8_t ega_bl = kNoEgaAnswer;
  uint8_t cl = 0;
  bios.EgaInformation(bh, ega_bl, cl);
  if (ega_bl != kNoEgaAnswer) {
    // Bits 1 and 2 must both be set: 0x0E & 6 is 6, but 0x0A & 6 is 2 and gives class 4 or 5 by
    // BH. With both set and BH nonzero, the tests below decide.
    const bool both_switches = (cl & 6) == 6;
    if (!both_switches) {
      adapter_class_ = bh == 0 ? 5 : 4;
      return;
    }
    if (bh == 0) {
      adapter_class_ = 10;
      return;
    }
  }

  if (mono_crtc) {
    adapter_class_ = 1;
    return;
  }

  al = 0x00;
  bl = 0;
  bios.DisplayCombination(al, bl);
  // The one path that sets a snow port, so only class 3 makes callers passing SnowPort wait for
  // retraces.
  if (al == 0) {
    snow_port_ = kColourStatusPort;
    adapter_class_ = 3;
    return;
  }
  snow_port_ = 0;
  adapter_class_ = bl == 0x0B ? 8 : 9;
}

void ScreenAccess::BeginTimedAccess() {
  console::VideoBios& bios = pc_.bios();
  // Leaving a retrace already under way first keeps the access from starting in its last moments.
  while ((bios.InPort(kColourStatusPort) & 1) != 0) {
  }
  // Off before the second wait, so that no interrupt handler uses up the retrace between its start
  // and the access.
  bios.DisableInterrupts();
  while ((bios.InPort(kColourStatusPort) & 1) == 0) {
  }
}

// Enables interrupts whatever their state was before, so timed accesses must not nest.
void ScreenAccess::EndTimedAccess() { pc_.bios().EnableInterrupts(); }

uint8_t ScreenAccess::PeekByte(uint16_t segment, uint16_t offset) const { return pc_.video().Read(segment, offset); }

void ScreenAccess::PokeByte(uint16_t segment, uint16_t offset, uint8_t value) {
  pc_.video().Write(segment, offset, value);
}

uint16_t ScreenAccess::PeekCell(uint16_t segment, uint16_t offset) const {
  // Bytes 0x41, 0x07 make cell 0x0741; a cell at offset 0xFFFF has its high byte at 0.
  return static_cast<uint16_t>(PeekByte(segment, offset) | (PeekByte(segment, Step(offset, 1)) << 8));
}

void ScreenAccess::PokeCell(uint16_t segment, uint16_t offset, uint16_t cell) {
  PokeByte(segment, offset, static_cast<uint8_t>(cell & 0xFF));
  PokeByte(segment, Step(offset, 1), static_cast<uint8_t>(cell >> 8));
}

uint8_t ScreenAccess::ReadScreenByte(uint16_t port, uint16_t segment, uint16_t& offset) {
  const uint8_t value = Timed(port, [&] { return PeekByte(segment, offset); });
  offset = Step(offset, 1);
  return value;
}

uint16_t ScreenAccess::ReadScreenCell(uint16_t port, uint16_t segment, uint16_t& offset) {
  const uint16_t cell = Timed(port, [&] { return PeekCell(segment, offset); });
  offset = Step(offset, 2);
  return cell;
}

void ScreenAccess::WriteScreenByte(uint16_t port, uint16_t segment, uint16_t& offset, uint8_t value) {
  Timed(port, [&] { PokeByte(segment, offset, value); });
  offset = Step(offset, 1);
}

void ScreenAccess::WriteScreenCell(uint16_t port, uint16_t segment, uint16_t& offset, uint16_t cell) {
  StoreCell(port, segment, offset, cell);
  offset = Step(offset, 2);
}

void ScreenAccess::StoreCell(uint16_t port, uint16_t segment, uint16_t offset, uint16_t cell) {
  Timed(port, [&] { PokeCell(segment, offset, cell); });
}

void ScreenAccess::CopyCell(uint16_t port, uint16_t segment, uint16_t source, uint16_t destination) {
  // The read and the write of one cell make one access, within one retrace.
  Timed(port, [&] { PokeCell(segment, destination, PeekCell(segment, source)); });
}

void ScreenAccess::FillScreenCells(uint16_t port, uint16_t segment, uint16_t offset, uint16_t count, uint16_t cell) {
  for (uint16_t done = 0; done < count; ++done) {
    StoreCell(port, segment, offset, cell);
    offset = Step(offset, 2);
  }
}

void ScreenAccess::MoveScreenCells(uint16_t port, uint16_t segment, uint16_t source, uint16_t destination,
                                   uint16_t count, bool backwards) {
  if (count == 0) return;
  // Without retrace timing the cells need no access of their own each.
  if (!IsTimed(port)) {
    pc_.video().MoveCells(segment, source, destination, count, backwards);
    return;
  }
  if (!backwards) {
    for (uint16_t done = 0; done < count; ++done) {
      CopyCell(port, segment, source, destination);
      source = Step(source, 2);
      destination = Step(destination, 2);
    }
    return;
  }
  // Count is at least 1 here. Moving 3 cells from 0 to 2 gives last = 4 and copies 4 to 6, 2 to 4,
  // then 0 to 2, so each cell is read before it is overwritten.
  const uint16_t last = static_cast<uint16_t>(2 * (count - 1));
  source = Step(source, last);
  destination = Step(destination, last);
  for (uint16_t done = 0; done < count; ++done) {
    CopyCell(port, segment, source, destination);
    source = static_cast<uint16_t>(source - 2);
    destination = static_cast<uint16_t>(destination - 2);
  }
}

}  // namespace support
