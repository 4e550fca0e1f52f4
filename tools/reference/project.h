// The reference's examples as a Xojo console project in text format: one
// module per family with one method per example, a module that collects what
// the examples print (each example's Print calls append to an array it is
// handed) and compares it with the documented output, a module
// that times a few methods against plain Xojo loops, and the App class whose
// Run event runs them all. Opened in the IDE with the plugin installed, it
// checks the examples with the user's own Xojo; `jqxhost run` runs it too.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "tools/reference/reference.h"

namespace reference {

// File name -> text: "<name>.xojo_project", "App.xojo_code", one
// "<Module>.xojo_code" per module.
using ProjectFiles = std::map<std::string, std::string>;
// `class_extension_form`: without the examples that use Debugging, which
// hosts of the class-extension form do not register (for running the
// project in jqxhost at such a host version).
ProjectFiles XojoProject(const std::vector<Page>& pages, const std::string& name,
                         bool class_extension_form = false);

// The problems of a project's files, none when they follow the text format:
// the project file's lines (Type=Console first, then key=value lines, each
// Class= and Module= line naming a file of the project, its ID and folder as
// &h and 16 hex digits, IDs unique), and in each code file every #tag that
// opens a block (Class, Module, Method, Event, ViewBehavior) closed by its
// #tag End..., in order, with the Class/Module/Sub/Function lines inside
// closed too.
std::vector<std::string> CheckXojoProject(const ProjectFiles& files);

}  // namespace reference
