#pragma once
// An entry record from its fields, for test fixtures.
#include <cstdint>
#include <string>

#include "editor/verb_record.h"

namespace testing_support {

inline editor::VerbRecord Entry(const std::string& verb, int16_t flags = 0, int32_t note_start = 0,
                                int16_t note_length = 0, const std::string& definition = "") {
  editor::VerbRecord r;
  r.SetVerb(verb);
  r.Flags = flags;
  r.NoteStart = note_start;
  r.NoteLength = note_length;
  r.SetDefinition(definition);
  return r;
}

}  // namespace testing_support
