#pragma once
// A cell of CSV text made in place, after its text was written into an
// output buffer: the cheapest way for the writers, which write every
// glyph straight into the buffer and quote only the few cells that need it.
namespace tools {

// The text at [start, end) as an RFC 4180 field: in double quotes, each
// quote doubled, when it holds a comma or a quote, or when `quote` asks
// for them anyway; as it is otherwise.  Needs room past `end` for two
// bytes and one a quote; returns the end.  The text holds no line end (no
// glyph is one).
char* QuoteCsvCell(char* start, char* end, bool quote);

}  // namespace tools
