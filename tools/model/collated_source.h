#pragma once
// The entries of another source in a language's alphabetical order
// (Collation), for the writers of the entries layout: they read it as they
// read a folder, a block at a time, and write the rows in the order given.
// The notes are the other source's, untouched.  The list is held whole:
// ordering needs every verb.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "tools/model/collation.h"
#include "tools/model/cp437_codec.h"
#include "tools/model/export_source.h"

namespace tools {

class CollatedSource : public ExportSource {
 public:
  // Reads `source`'s entries at once; `source` must outlive this.
  CollatedSource(const ExportSource& source, const Collation& collation, const Cp437Codec& codec);

  // `first` counts in the new order.
  std::string ReadEntries(const EntryBlock& block) const override;
  EntryList ReadAllEntries() const override { return entries_; }
  uint64_t notes_size() const override { return source_.notes_size(); }
  std::string_view NoteOf(EntryView entry, std::string& scratch) const override {
    return source_.NoteOf(entry, scratch);
  }
  void ReadNotes(const std::function<void(std::string_view)>& piece) const override { source_.ReadNotes(piece); }

 private:
  const ExportSource& source_;
  EntryList entries_;
};

}  // namespace tools
