// The shell's reading of a Xojo project: the modules' methods and App's Run
// event become one script that returns what Run returns, and the projects
// it cannot run are refused with the reason.
#include "tools/shell/project.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>

namespace {

namespace fs = std::filesystem;

// Gives each test an empty directory of its own. A test puts project files there with Write and
// passes paths inside it to shell::ProjectFile or shell::ProjectScript; TearDown deletes the tree
// again.
class ShellProject : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::path(::testing::TempDir()) / ("project-" + std::to_string(getpid()));
    // The directory name depends only on the process id, so the tests of one process reuse it, and
    // a killed run may leave it behind. remove_all on a path that does not exist is no error.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  void Write(const std::map<std::string, std::string>& files) {
    // The unnamed stream is destroyed at the end of the statement, which flushes and closes the
    // file before a test reads it.
    for (const auto& [name, text] : files) std::ofstream(dir_ / name, std::ios::binary) << text;
  }
  fs::path dir_;
};

// The first line is 13 characters long with its line end; the refusal test cuts exactly that off
// with substr(13) to get a project without a Type.
const char* const kProject =
    "Type=Console\nRBProjectVersion=2019.011\n"
    "Class=App;App.xojo_code;&h0000000000000001;&h0000000000000000;false\n"
    "Module=Tools;Tools.xojo_code;&h0000000000000002;&h0000000000000000;false\n";
const char* const kApp =
    "#tag Class\nProtected Class App\nInherits ConsoleApplication\n\t#tag Event\n"
    "\t\tFunction Run(args() as String) As Integer\n\t\t  Return Twice(args.Ubound)\n"
    "\t\tEnd Function\n\t#tag EndEvent\n\n\t#tag ViewBehavior\n\t#tag EndViewBehavior\n"
    "End Class\n#tag EndClass\n";
const char* const kTools =
    "#tag Module\nProtected Module Tools\n\t#tag Method, Flags = &h21\n"
    "\t\tPrivate Function Twice(n As Integer) As Integer\n\t\t  If n > 0 Then\n"
    "\t\t    Return n * 2\n\t\t  End If\n\t\t  Return 0\n\t\tEnd Function\n\t#tag EndMethod\n\n"
    "End Module\n#tag EndModule\n";

TEST_F(ShellProject, MethodsAndTheRunEventMakeOneScript) {
  Write({{"P.xojo_project", kProject}, {"App.xojo_code", kApp}, {"Tools.xojo_code", kTools}});
  // The folder names its one project file.
  const std::string file = shell::ProjectFile(dir_.string());
  EXPECT_EQ(file, (dir_ / "P.xojo_project").string());
  EXPECT_EQ(shell::ProjectFile((dir_ / "App.xojo_code").string()), "");
  std::string error;
  const auto script = shell::ProjectScript(file, {"P", "--quick"}, &error);
  ASSERT_TRUE(script) << error;
  // The tags, the indentation, the ViewBehavior block and the word Private are gone, and Run has
  // become App_Run. The closing lines rebuild the argument array: two elements give args.Ubound 1,
  // so running this script would return Twice(1), which is 2.
  EXPECT_EQ(*script,
            "Function App_Run(args() as String) As Integer\nReturn Twice(args.Ubound)\n"
            "End Function\n\nFunction Twice(n As Integer) As Integer\nIf n > 0 Then\n"
            "Return n * 2\nEnd If\nReturn 0\nEnd Function\n\nVar args() As String\n"
            "args.Append(\"P\")\nargs.Append(\"--quick\")\nReturn App_Run(args)\n");
}

TEST_F(ShellProject, RefusesWhatTheShellCannotRun) {
  struct Case {
    const char* what;
    std::map<std::string, std::string> files;
    const char* reason;
  };
  // A replace of length 0 inserts: the property block lands just before the first method tag and
  // nothing is removed. The position found in one copy of kTools fits the other because both hold
  // the same text.
  const std::string property = std::string(kTools).replace(
      std::string(kTools).find("\t#tag Method"), 0,
      "\t#tag Property, Flags = &h0\n\t\tCount As Integer\n\t#tag EndProperty\n\n");
  const Case cases[] = {
      {"a module property",
       {{"P.xojo_project", kProject}, {"App.xojo_code", kApp}, {"Tools.xojo_code", property}},
       "module properties"},
      {"a missing file",
       {{"P.xojo_project", kProject}, {"App.xojo_code", kApp}},
       "cannot read Tools.xojo_code"},
      {"no console",
       {{"P.xojo_project", std::string(kProject).substr(13)},
        {"App.xojo_code", kApp},
        {"Tools.xojo_code", kTools}},
       "not a console project"},
      {"no Run event",
       {{"P.xojo_project", kProject},
        {"App.xojo_code", "#tag Class\nProtected Class App\nEnd Class\n#tag EndClass\n"},
        {"Tools.xojo_code", kTools}},
       "no App class with its Run event"},
  };
  for (const Case& c : cases) {
    // Files of the case before must go: the first case writes Tools.xojo_code, and the second
    // expects it to be missing.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    Write(c.files);
    std::string error;
    EXPECT_FALSE(shell::ProjectScript((dir_ / "P.xojo_project").string(), {}, &error)) << c.what;
    EXPECT_NE(error.find(c.reason), std::string::npos) << c.what << ": " << error;
  }
}

}  // namespace
