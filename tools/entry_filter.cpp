/*
 * Decides whether one entry passes a set of optional filters: EntryTexts::Of decodes the entry's
 * texts, and Matches tests those and the raw record.
 */
#include "tools/entry_filter.h"

namespace tools {

std::string_view Unpadded(std::string_view field) {
  while (!field.empty() && (field.back() == ' ' || field.back() == '\0')) field.remove_suffix(1);
  return field;
}

EntryTexts EntryTexts::Of(const editor::VerbRecord& record, const std::string& note, const Cp437Codec& codec) {
  return {codec.ToUtf8(Unpadded(record.Verb)), codec.ToUtf8(Unpadded(record.Definition)), codec.ToUtf8(note)};
}

bool EntryFilter::Matches(const editor::VerbRecord& record, const EntryTexts& texts) const {
  // An unset filter passes every entry; `deleted` holding false is still a filter, and keeps only
  // the unmarked entries.
  if (deleted && record.IsDeleted() != *deleted) return false;
  if (flags && !flags->Matches(record.Flags)) return false;
  if (verb && !verb->Matches(texts.verb)) return false;
  if (text && !text->Matches(texts.definition) && !text->Matches(texts.note)) return false;
  return true;
}

}  // namespace tools
