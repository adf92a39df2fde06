#include "tools/model/unpadded_field.h"

namespace tools {

std::string_view Unpadded(std::string_view field) {
  while (!field.empty() && (field.back() == ' ' || field.back() == '\0')) field.remove_suffix(1);
  return field;
}

}  // namespace tools
