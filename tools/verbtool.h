#pragma once
// The verbtool command line: the editor's data files exported, imported,
// checked, searched, counted and compacted.  Streams are passed in so that
// a test can run it in-process.
#include <iosfwd>
#include <string>
#include <vector>

#include "tools/model/cp437_codec.h"
#include "tools/model/export_settings.h"
#include "tools/model/import_settings.h"

namespace tools {

class Verbtool {
 public:
  // `args` without the program name.  Returns the exit status.  Messages
  // to `err` show control characters escaped (see EscapeControls).
  int Run(const std::vector<std::string>& args, std::istream& in, std::ostream& out, std::ostream& err);

  static std::string HelpText();
  static std::string VersionText();

  struct Options {
    std::string folder = ".";
    std::string command;
    std::string format;  // export
    std::string layout;  // export: dump or entries; empty: the format's own
    ExportSettings export_settings;
    bool force = false;  // import
    bool update = false;  // import --update
    ImportSettings import_settings;  // import of LIFT and MDF
    bool notes = false;  // compact
    // find
    std::string verb_pattern, text_pattern, flags;
    bool has_verb = false, has_text = false, has_flags = false;
    bool deleted = false, no_deleted = false, ignore_case = false, count = false;
    std::string list_format = "table";  // find: table, tsv, csv or json; stats: text or json
    std::size_t width = 0;              // 0: the terminal's
    // replace: the field, and the pattern and replacement in `operands`
    std::string replace_field;
    bool first = false, dry_run = false;
    std::vector<std::string> operands;
    std::string out_folder;  // merge -o
  };

 private:
  int RunCommand(const std::vector<std::string>& args, std::istream& in, std::ostream& out, std::ostream& err);

  Cp437Codec codec_;
};

}  // namespace tools
