/*
 * Turns the options of a command line into compiled filters once, then tests entries against them
 * one at a time. From does the first part and lets bad input end the command; Matches does the
 * second, bringing each text to glyphs through one shared buffer.
 */
#include "tools/commands/entry_filter.h"

#include "tools/model/tool_error.h"
#include "tools/model/unpadded_field.h"

namespace tools {

EntryFilters EntryFilters::From(const FilterOptions& options) {
  EntryFilters filters;
  if (options.verb) filters.verb.emplace(*options.verb, options.ignore_case);
  if (options.text) filters.text.emplace(*options.text, options.ignore_case);
  if (options.flags) {
    std::string error;
    filters.flags = ParseFlagSpec(*options.flags, error);
    if (!filters.flags) throw ToolError("--flags " + error);
  }
  filters.deleted = options.deleted;
  return filters;
}

std::string_view EntryFilter::Glyphs(std::string_view bytes) {
  if (glyphs_.StandsForItself(bytes)) return bytes;
  const std::size_t room = bytes.size() * GlyphTable::kRoomPerByte;
  // The buffer only grows, and a view into it holds until the next text is decoded. Matches is
  // done with each view before it asks for another.
  if (decoded_.size() < room) decoded_.resize(room);
  return {decoded_.data(), static_cast<std::size_t>(glyphs_.Write(decoded_.data(), bytes) - decoded_.data())};
}

bool EntryFilter::Matches(EntryView entry, const ExportSource& source) {
  if (deleted && entry.IsDeleted() != *deleted) return false;
  if (flags && !flags->Matches(entry.Flags())) return false;
  if (verb && !verb->Matches(Glyphs(Unpadded(entry.Verb())))) return false;
  if (text) {
    if (text->Matches(Glyphs(Unpadded(entry.Definition())))) return true;
    if (!text->Matches(Glyphs(source.NoteOf(entry, note_scratch_)))) return false;
  }
  return true;
}

}  // namespace tools
