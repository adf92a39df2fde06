#include "tools/model/entry_guid.h"

#include <uuid/uuid.h>

#include <algorithm>
#include <charconv>

namespace tools {
namespace {

struct Namespace {
  Namespace() { uuid_parse(std::string(kEntryGuidNamespace).c_str(), id); }
  uuid_t id{};
};

}  // namespace

GuidText EntryGuid(std::string_view verb, std::size_t occurrence) {
  static const Namespace kNamespace;  // constant once made
  std::string name(verb);
  if (occurrence > 1) {
    char digits[24];
    name += '\0';
    name.append(digits, std::to_chars(digits, digits + sizeof digits, occurrence).ptr);
  }
  uuid_t id;
  uuid_generate_sha1(id, kNamespace.id, name.data(), name.size());
  char text[kGuidSize + 1];
  uuid_unparse_lower(id, text);
  GuidText guid;
  std::copy(text, text + kGuidSize, guid.begin());
  return guid;
}

GuidText EntryGuids::Next(std::string_view verb) {
  auto [at, added] = seen_.try_emplace(std::string(verb), 0);
  return EntryGuid(verb, ++at->second);
}

}  // namespace tools
