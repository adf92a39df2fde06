#include "tools/commands/entry_filter.h"

namespace tools {

std::string_view Unpadded(std::string_view field) {
  while (!field.empty() && (field.back() == ' ' || field.back() == '\0')) field.remove_suffix(1);
  return field;
}

bool EntryFilter::Matches(const editor::VerbRecord& record, const Cp437Codec& codec,
                          const std::function<const std::string&()>& note) const {
  if (deleted && record.IsDeleted() != *deleted) return false;
  if (flags && !flags->Matches(record.Flags)) return false;
  if (verb && !verb->Matches(codec.ToUtf8(Unpadded(record.Verb)))) return false;
  if (text && !text->Matches(codec.ToUtf8(Unpadded(record.Definition))) && !text->Matches(codec.ToUtf8(note())))
    return false;
  return true;
}

}  // namespace tools
