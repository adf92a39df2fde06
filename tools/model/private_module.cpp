/*
 * Finds a module's file, loads it and hands back its table once the table is shown to fit this
 * build. ModuleCandidates lists the paths in order of preference; LoadModuleTable takes the first
 * that is a regular file and lets that one decide. A file that is there but fails to load, lacks
 * the symbol or has another size or version throws at once, and the later places are not tried.
 */
#include "tools/model/private_module.h"

#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstring>

#include "tools/model/tool_error.h"

#ifndef VERBTOOL_MODULE_DIR
#error "VERBTOOL_MODULE_DIR: the folder the modules are installed to"
#endif
#ifndef VERBTOOL_MODULE_FROM_BINDIR
#error "VERBTOOL_MODULE_FROM_BINDIR: that folder relative to the program's"
#endif

namespace tools {

std::vector<std::string> ModuleCandidates(std::string_view file_name) {
  std::vector<std::string> places;
  std::string self(PATH_MAX, '\0');
  const ssize_t size = readlink("/proc/self/exe", self.data(), self.size());
  // readlink writes no ending zero and cuts a long path without an error, so a result that fills
  // the whole buffer may be cut and is not used.
  if (size > 0 && static_cast<std::size_t>(size) < self.size()) {
    self.resize(static_cast<std::size_t>(size));
    const std::size_t slash = self.rfind('/');
    // Only an absolute path names the program's folder; the kernel's
    // " (deleted)" of a replaced program names nothing to look beside.
    if (self.front() == '/' && slash != std::string::npos) {
      // The slash is kept, so for /opt/bin/verbtool the folder is /opt/bin/ and the names are
      // appended directly.
      const std::string folder = self.substr(0, slash + 1);
      std::string installed = folder;
      installed += VERBTOOL_MODULE_FROM_BINDIR;
      installed += '/';
      installed += file_name;
      places.push_back(std::move(installed));
      std::string beside = folder;
      beside += file_name;
      places.push_back(std::move(beside));
    }
  }
  std::string fixed = VERBTOOL_MODULE_DIR;
  fixed += '/';
  fixed += file_name;
  places.push_back(std::move(fixed));
  return places;
}

const void* LoadModuleTable(std::string_view file_name, const char* symbol, std::size_t size) {
  const std::vector<std::string> places = ModuleCandidates(file_name);
  for (const std::string& place : places) {
    struct stat status {};
    if (stat(place.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) continue;
    // Kept loaded: ICU and libxml2 are not made to be unloaded and loaded
    // again in one process.
    void* module = dlopen(place.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
    // RTLD_NOW binds every function at load, so an unresolved one fails here, with a reason, and
    // not at a later call.
    if (module == nullptr) {
      const char* reason = dlerror();
      std::string message = "cannot load ";
      message += place;
      message += ": ";
      message += reason != nullptr ? reason : "unknown reason";
      throw ToolError(message);
    }
    const auto* head = static_cast<const ModuleTableHead*>(dlsym(module, symbol));
    if (head == nullptr) {
      std::string message = place;
      message += " is not this verbtool's module (it lacks ";
      message += symbol;
      message += ")";
      throw ToolError(message);
    }
    // Callers cast the result to their own table type, so a table of another size must not get
    // past here.
    if (head->size != size || std::strcmp(head->build, VERBED_VERSION) != 0) {
      std::string message = place;
      message += " is of another build of verbtool (";
      message += head->build;
      message += ", not " VERBED_VERSION ")";
      throw ToolError(message);
    }
    return head;
  }
  std::string message = "verbtool's module ";
  message += file_name;
  message += " is missing (looked for in";
  for (std::size_t k = 0; k < places.size(); ++k) {
    message += k == 0 ? " " : ", ";
    message += places[k];
  }
  message += "); the package is not installed completely";
  throw ToolError(message);
}

}  // namespace tools
