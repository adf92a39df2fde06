#pragma once
// How the readers of the entries layout turn a cell into bytes: the form's
// own decoding, after import --map-text has mapped the characters code
// page 437 lacks (TextMapping), counted for the summary line.
#include <optional>

#include "tools/model/cp437_codec.h"
#include "tools/model/entries_layout.h"
#include "tools/model/import_builder.h"
#include "tools/model/import_settings.h"
#include "tools/model/text_mapping.h"

namespace tools {

class MappedCells {
 public:
  // `decode`: the form's own, the TSV escapes or the glyphs as they stand.
  MappedCells(const Cp437Codec& codec, const ImportSettings& settings, CellDecoder decode);
  MappedCells(const MappedCells&) = delete;
  MappedCells& operator=(const MappedCells&) = delete;

  // What the rows are read with; good while this lives.
  const CellDecoder& decoder() const { return mapped_; }
  // The count of characters mapped as `doc`'s summary, when mapping was asked for.
  void Summarize(ImportDocument& doc) const;

 private:
  CellDecoder decode_;
  std::optional<TextMapping> mapping_;
  CellDecoder mapped_;
};

}  // namespace tools
