// verbtool: export, import and check the data files of the verbed editor.
#include <iostream>
#include <string>
#include <vector>

#include "tools/verbtool.h"

int main(int argc, char** argv) {
  std::ios::sync_with_stdio(false);
  const std::vector<std::string> args(argv + 1, argv + argc);
  tools::Verbtool tool;
  return tool.Run(args, std::cin, std::cout, std::cerr);
}
