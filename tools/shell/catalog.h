// What a script can call: every method, global and property the plugin
// registered with this host, told in the class-extension form's terms
// whichever form the host got (an extension module's "extends ref as
// MemoryBlock" taken out again, an "assigns value" parameter turned back into
// the setter of its getter's declaration).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/host.h"
#include "tools/shell/value.h"

namespace shell {

struct Param {
  std::string name;
  Type type;
  std::optional<std::string> default_text;  // the literal as declared
};

struct Callable {
  std::string owner;        // "MemoryBlock", "MemoryBlockJQX", or "" for a global
  std::string declaration;  // as the class-extension form registers it
  bool setter = false;      // the assigning form: the assigned value is the last parameter
  std::string name;
  std::vector<Param> params;  // without the receiver
  Type result;                // Kind::Void for none
  bool usable = true;         // false: a type the shell cannot pass
};

struct Property {
  std::string owner;  // the class or module it is registered on
  std::string name;
  Type type;
  bool settable = false;
};

struct Catalog {
  std::string form;  // "class-extension" or "module"
  std::vector<Callable> methods;
  std::vector<Property> properties;
  std::vector<std::string> modules;
};

Catalog CatalogOf(const host::Instance& h);

// The class-extension declaration behind an extension module's method, and
// whether it is the assigning form; nullopt for a text without the receiver
// parameter.
struct ClassExtensionText {
  std::string declaration;
  bool setter = false;
};
std::optional<ClassExtensionText> FromModuleText(std::string_view module_text);

}  // namespace shell
