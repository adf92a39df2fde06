/*
 * Puts an optional character mapping in front of a form's cell decoder.
 */
#include "tools/model/mapped_cells.h"

#include <string>
#include <utility>

namespace tools {

MappedCells::MappedCells(const Cp437Codec& codec, const ImportSettings& settings, CellDecoder decode)
    : decode_(std::move(decode)) {
  if (settings.map_text) mapping_.emplace(codec);
  // The lambda holds `this`, so a copy's decoder would still use the first object; hence the
  // deleted copying.
  mapped_ = [this](std::string_view cell, std::string& error) {
    if (!mapping_) return decode_(cell, error);
    const std::string mapped = mapping_->Map(cell);
    return decode_(mapped, error);
  };
}

void MappedCells::Summarize(ImportDocument& doc) const {
  if (mapping_) doc.summary = MappedSummary(mapping_->mapped());
}

}  // namespace tools
