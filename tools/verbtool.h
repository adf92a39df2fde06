#pragma once
// The verbtool command line: export, import and check the editor's data
// files.  Streams are passed in so that a test can run it in-process.
#include <iosfwd>
#include <string>
#include <vector>

#include "tools/cp437_codec.h"

namespace tools {

class Verbtool {
 public:
  // `args` without the program name.  Returns the exit status.
  int Run(const std::vector<std::string>& args, std::istream& in, std::ostream& out, std::ostream& err);

  static std::string HelpText();
  static std::string VersionText();

 private:
  struct Options {
    std::string folder = ".";
    std::string format;  // export only
    bool force = false;  // import only
    std::string command;
    std::vector<std::string> operands;
  };

  int Export(const Options& options, std::ostream& out);
  int Import(const Options& options, std::istream& in, std::ostream& err);
  int Check(const Options& options, std::ostream& out);

  Cp437Codec codec_;
};

}  // namespace tools
