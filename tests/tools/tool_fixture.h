/*
 * Runs the tool inside the test process, with string streams in place of its input, output and
 * error, and builds data images in memory. A test can write an image to a folder with WriteFiles,
 * name that folder in the arguments of RunTool and check the returned status and texts.
 */
#pragma once
// verbtool run in-process on data files in a temporary folder.
#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "common/temp_folder.h"
#include "common/verb_entry.h"
#include "editor/verb_record.h"
#include "tools/model/data_image.h"
#include "tools/verbtool.h"

namespace tools_test {

struct RunResult {
  int status = -1;
  std::string out;
  std::string err;
};

// Each call makes its own Verbtool, so one run can affect the next only through what lies outside
// that object, such as the files.
inline RunResult RunTool(const std::vector<std::string>& args, const std::string& input = "") {
  std::istringstream in(input);
  std::ostringstream out;
  std::ostringstream err;
  tools::Verbtool tool;
  RunResult result;
  result.status = tool.Run(args, in, out, err);
  result.out = out.str();
  result.err = err.str();
  return result;
}

using testing_support::Entry;
using testing_support::TempFolder;

// Writes both data files of `image` into `folder`.
inline void WriteFiles(const testing_support::TempFolder& folder, const tools::DataImage& image) {
  folder.Write(editor::kVerbListFile, image.VerbListBytes());
  folder.Write(editor::kNotesFile, image.notes);
}

inline tools::DataImage Image(std::vector<editor::VerbRecord> entries, std::string notes, std::string tail = "") {
  tools::DataImage image;
  image.entries = std::move(entries);
  image.notes = std::move(notes);
  image.tail = std::move(tail);
  return image;
}

}  // namespace tools_test
