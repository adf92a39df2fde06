#include "tools/commands/entry_filter.h"

#include "tools/model/unpadded_field.h"

namespace tools {

bool EntryFilter::Matches(EntryView entry, const Cp437Codec& codec, const std::function<std::string_view()>& note,
                          std::string& decoded) const {
  if (deleted && entry.IsDeleted() != *deleted) return false;
  if (flags && !flags->Matches(entry.Flags())) return false;
  if (verb) {
    codec.ToUtf8(Unpadded(entry.Verb()), decoded);
    if (!verb->Matches(decoded)) return false;
  }
  if (text) {
    codec.ToUtf8(Unpadded(entry.Definition()), decoded);
    if (text->Matches(decoded)) return true;
    codec.ToUtf8(note(), decoded);
    if (!text->Matches(decoded)) return false;
  }
  return true;
}

}  // namespace tools
