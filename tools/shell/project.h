// A Xojo console project in text format run by the shell: the methods of its
// modules and the App class's Run event become one script whose main body
// calls Run and returns what it returns.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace shell {

// The .xojo_project file that `path` names: the file itself, or the one
// project file of a folder; "" when it names neither.
std::string ProjectFile(const std::string& path);

// The script of the project: every Sub and Function of its modules, App's
// Run event as the Function App_Run, then `Return App_Run(args)` with `args`
// holding `arguments` (the first is the program, as in a console
// application). Nullopt and the reason in *error for a project the shell
// cannot run: an item that is not a module or the App class, a file missing,
// a module property (the shell's Subs see no module state), an App without
// its Run event.
std::optional<std::string> ProjectScript(const std::string& project_file,
                                         const std::vector<std::string>& arguments,
                                         std::string* error);

}  // namespace shell
