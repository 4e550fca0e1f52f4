/*
 * Turns the host's registrations into one catalog of callables, properties and module names.
 * CatalogOf sorts each registration by its kind; methods and globals go through Add, which parses
 * the declaration, while a module's method first passes through FromModuleText, so that both forms
 * end in the same shape. A declaration that does not parse is left out without an error.
 */
#include "tools/shell/catalog.h"

#include "host/declaration.h"

namespace shell {

namespace {

constexpr std::string_view kReceiver = "extends ref as MemoryBlock";
constexpr std::string_view kAssigns = ", assigns value";

// A declared type as the shell knows it; false for one it cannot pass.
bool TypeOf(std::string_view name, bool array, Type* t) {
  Kind k;
  if (!KindFromName(name, &k)) return false;
  t->kind = k;
  t->array = array;
  return true;
}

// A setter's declared result type becomes a last parameter named value and its result stays unset,
// so "Name(offset as Integer) as UInt8" takes an Integer and a UInt8. An unknown type keeps the
// method listed, with usable false.
void Add(Catalog* c, std::string owner, std::string declaration, bool setter) {
  Callable m;
  m.owner = std::move(owner);
  m.declaration = std::move(declaration);
  m.setter = setter;
  const auto d = host::ParseDeclaration(m.declaration);
  if (!d) return;
  m.name = d->name;
  for (const host::DeclParam& p : d->params) {
    Param q;
    q.name = p.name;
    // TypeOf stands first so that it runs, and fills q.type, even after an earlier parameter has
    // cleared usable.
    m.usable = TypeOf(p.type, p.array, &q.type) && m.usable;
    q.default_text = p.default_value;
    m.params.push_back(std::move(q));
  }
  if (!d->return_type.empty()) {
    Type r;
    m.usable = TypeOf(d->return_type, d->return_array, &r) && m.usable;
    if (setter) {
      Param value;
      value.name = "value";
      value.type = r;
      m.params.push_back(value);
    } else {
      m.result = r;
    }
  }
  c->methods.push_back(std::move(m));
}

}  // namespace

std::optional<ClassExtensionText> FromModuleText(std::string_view text) {
  ClassExtensionText r;
  std::string e(text);
  const size_t assigns = e.find(kAssigns);
  if (assigns != std::string::npos && !e.empty() && e.back() == ')') {
    // "Name(extends ref ..., assigns value as T)" was "Name(extends ref ...) as T".
    const std::string tail =
        e.substr(assigns + kAssigns.size(), e.size() - 1 - assigns - kAssigns.size());
    e = e.substr(0, assigns) + ")" + tail;
    r.setter = true;
  }
  const size_t open = e.find('(');
  if (open == std::string::npos || e.compare(open + 1, kReceiver.size(), kReceiver) != 0) {
    return std::nullopt;
  }
  const size_t after = open + 1 + kReceiver.size();
  if (e.compare(after, 2, ", ") == 0) {
    r.declaration = e.substr(0, open + 1) + e.substr(after + 2);
  } else if (after < e.size() && e[after] == ')') {
    // With no other parameter the parentheses go too: "Name(extends ref as MemoryBlock) as T"
    // becomes "Name as T".
    r.declaration = e.substr(0, open) + e.substr(after + 1);
  } else {
    return std::nullopt;
  }
  return r;
}

Catalog CatalogOf(const host::Instance& h) {
  Catalog c;
  c.form = h.form();
  std::string extension_module;
  for (const host::Registration& r : h.registrations()) {
    if (r.kind == "module") {
      c.modules.push_back(r.owner);
    } else if (r.kind == "global") {
      Add(&c, "", r.text, false);
    } else if (r.kind == "method" && r.owner == "MemoryBlock") {
      // One registration with a setter yields two callables here; a module's assigning method
      // comes as a text of its own.
      if (r.setter != nullptr) Add(&c, "MemoryBlock", r.text, true);
      Add(&c, "MemoryBlock", r.text, false);
    } else if (r.kind == "method" && r.owner == "MemoryBlockJQX") {
      Add(&c, "MemoryBlockJQX", r.text, false);
    } else if (r.kind == "method") {
      // A module's method: an extension of MemoryBlock when it takes the
      // receiver first, a global otherwise.
      if (auto ext = FromModuleText(r.text)) {
        Add(&c, "MemoryBlock", ext->declaration, ext->setter);
      } else {
        Add(&c, "", r.text, false);
      }
    } else if (r.kind == "property") {
      // "NAME as TYPE (getter[,setter])"
      Property p;
      p.owner = r.owner;
      // In "Debugging as Boolean (getter,setter)" as is 9 and paren is 20, so the type is the 7
      // characters from 13.
      const size_t as = r.text.find(" as ");
      const size_t paren = r.text.rfind(" (");
      if (as == std::string::npos || paren == std::string::npos || paren < as) continue;
      p.name = r.text.substr(0, as);
      if (!TypeOf(r.text.substr(as + 4, paren - as - 4), false, &p.type)) continue;
      p.settable = r.setter != nullptr;
      c.properties.push_back(std::move(p));
    }
  }
  return c;
}

}  // namespace shell
