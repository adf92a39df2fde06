#include "tools/model/private_module.h"

#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "common/temp_folder.h"
#include "tools/model/tool_error.h"
#include "tools/model/unicode_library.h"

namespace {

using testing_support::TempFolder;

std::string ProgramFolder() {
  std::string self(PATH_MAX, '\0');
  const ssize_t size = readlink("/proc/self/exe", self.data(), self.size());
  if (size <= 0) return {};
  self.resize(static_cast<std::size_t>(size));
  return self.substr(0, self.rfind('/') + 1);
}

std::string LoadError(const char* file_name, const char* symbol, std::size_t size) {
  try {
    tools::LoadModuleTable(file_name, symbol, size);
  } catch (const tools::ToolError& error) {
    EXPECT_EQ(error.status(), tools::kExitTrouble);
    return error.what();
  }
  return "(loaded)";
}

int Shell(const std::string& command) {
  const int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Neither the working folder nor the library path of the environment is a
// place a module is taken from: a file of the module's name there is not
// among the places, which are all absolute and beside the program or under
// the folder it is installed to.
TEST(PrivateModuleTest, LooksOnlyBesideTheProgramAndWhereItIsInstalled) {
  TempFolder folder;
  folder.Write(tools::kLibrariesModule, "not a module");
  const std::filesystem::path before = std::filesystem::current_path();
  std::filesystem::current_path(folder.path());
  ::setenv("LD_LIBRARY_PATH", folder.path().c_str(), 1);
  const auto places = tools::ModuleCandidates(tools::kLibrariesModule);
  ::unsetenv("LD_LIBRARY_PATH");
  std::filesystem::current_path(before);

  ASSERT_EQ(places.size(), 3u);
  for (const std::string& place : places) {
    EXPECT_EQ(place.front(), '/') << place;
    EXPECT_EQ(place.find(folder.path()), std::string::npos) << place;
    EXPECT_TRUE(place.ends_with(std::string("/") + tools::kLibrariesModule)) << place;
  }
  const std::string program_folder = ProgramFolder();
  EXPECT_EQ(places[0].rfind(program_folder, 0), 0u) << places[0];
  EXPECT_EQ(places[1], program_folder + tools::kLibrariesModule);
  EXPECT_NE(places[2].find("/verbtool/"), std::string::npos) << places[2];
}

// A module missing, without the table asked for, or of another build is an
// error of the command that needs it, saying which.
TEST(PrivateModuleTest, RefusesWhatIsNotThisBuildsModule) {
  const std::string missing = LoadError("verbtool-no-such-module.so", tools::kUnicodeLibrarySymbol, 1);
  EXPECT_NE(missing.find("verbtool-no-such-module.so is missing"), std::string::npos) << missing;
  for (const std::string& place : tools::ModuleCandidates("verbtool-no-such-module.so"))
    EXPECT_NE(missing.find(place), std::string::npos) << missing;

  const std::string lacking = LoadError(tools::kLibrariesModule, "verbtool_no_such_table", 1);
  EXPECT_NE(lacking.find("is not this verbtool's module (it lacks verbtool_no_such_table)"), std::string::npos)
      << lacking;
  const std::string other = LoadError(tools::kLibrariesModule, tools::kUnicodeLibrarySymbol,
                                      sizeof(tools::UnicodeLibrary) + 8);
  EXPECT_NE(other.find("is of another build of verbtool"), std::string::npos) << other;

  const tools::UnicodeLibrary& library = tools::LoadUnicodeLibrary();
  EXPECT_EQ(library.to_upper(U'\u00e4'), U'\u00c4');
  EXPECT_EQ(library.decomposed_base(U'\u00c4'), U'A');
  EXPECT_EQ(library.decomposed_base(U'A'), 0u);
}

// The program run from a copy elsewhere: beside it, a file that is no
// module is refused with the loader's reason, the module itself works, and
// only the commands that need it load it.
TEST(PrivateModuleTest, AProgramElsewhereTakesTheModuleBesideIt) {
  TempFolder folder;
  const std::string program = folder.File("verbtool");
  std::filesystem::copy_file(VERBTOOL_PROGRAM, program);
  folder.Write("in.tsv", "\tzebra\t\t\t\t\t\t\n\t\u00e4rgern\t\t\t\t\t\t\n\tumarmen\t\t\t\t\t\t\n");
  ASSERT_EQ(Shell("mkdir " + folder.File("data") + " && " + program + " -C " + folder.File("data") + " import " +
                  folder.File("in.tsv") + " 2>/dev/null"),
            0);
  const std::string arguments = " -C " + folder.File("data") + " export --format csv --collate de";
  const std::string collated = program + arguments + " >" + folder.File("out") + " 2>" + folder.File("err");
  folder.Write(tools::kLibrariesModule, "not a module");
  EXPECT_EQ(Shell(collated), 2);
  EXPECT_NE(folder.Read("err").find("cannot load " + folder.File(tools::kLibrariesModule)), std::string::npos)
      << folder.Read("err");
  EXPECT_EQ(Shell(program + " -C " + folder.File("data") + " export >/dev/null"), 0);

  std::filesystem::remove(folder.File(tools::kLibrariesModule));
  std::filesystem::copy_file(ProgramFolder() + tools::kLibrariesModule, folder.File(tools::kLibrariesModule));
  EXPECT_EQ(Shell(collated), 0) << folder.Read("err");
  ASSERT_EQ(Shell(VERBTOOL_PROGRAM + arguments + " >" + folder.File("expected")), 0);
  const std::string out = folder.Read("out");
  EXPECT_EQ(out, folder.Read("expected"));
  EXPECT_LT(out.find("\u00e4rgern"), out.find("zebra")) << out;
}

// What every run starts with (the loader's own list of what it maps): none
// of the libraries the modules hold, nor what those bring.
TEST(PrivateModuleTest, TheProgramStartsWithoutTheModulesLibraries) {
  TempFolder folder;
  ASSERT_EQ(Shell(std::string("LD_TRACE_LOADED_OBJECTS=1 ") + VERBTOOL_PROGRAM + " >" + folder.File("libs")), 0);
  const std::string libs = folder.Read("libs");
  EXPECT_NE(libs.find("libc.so"), std::string::npos) << libs;
  for (const char* library : {"libicu", "libxml2", "libxlsxwriter", "libminizip", "libcrypto", "liblzma"})
    EXPECT_EQ(libs.find(library), std::string::npos) << library << " in\n" << libs;
}

}  // namespace
