#include "tools/commands/entry_filter.h"

#include "tools/model/unpadded_field.h"

namespace tools {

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
