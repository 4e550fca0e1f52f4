// Every registered function with the C++ types it was compiled with, callable
// with values chosen at run time: the sweeps call each method this way, and
// the shell calls whatever a script names. The list is the plugin's own
// (plugin/rows.h); each entry's invoker is generated from its function type.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "host/host.h"
#include "sdk/boundary.h"

namespace calls {

// An argument or result. `type` says which member holds it: `i` for every
// integer type (sign- or zero-extended), `d` for Double and Single, `b` for
// Boolean, `p` for Ptr and every handle.
struct Value {
  BoundaryType type = BoundaryType::Void;
  union {
    int64_t i = 0;
    uint64_t u;
    double d;
    bool b;
    void* p;
  };
};

enum class Kind : uint8_t {
  Method,          // a method or global
  Setter,          // the assigning form of a method (OSTypeJQX(offset) = value)
  Getter,          // a property's getter
  PropertySetter,  // a property's setter
};

struct Entry {
  const char* owner;        // "MemoryBlock", "MemoryBlockJQX", or "" for globals and Debugging
  const char* declaration;  // as the class-extension form registers it; a property's name
  Kind kind;
  Signature signature;  // the receiver first, where there is one
  Value (*invoke)(REALproc fn, const Value* args);
};

// Every entry, in registration order: the MemoryBlock methods (the setter of
// an assigning form right after its getter), the globals, the class's methods
// and properties, Debugging.
std::span<const Entry> All();

// The entry of a declaration (exact text), or nullptr.
const Entry* Find(std::string_view owner, std::string_view declaration, Kind kind = Kind::Method);

// The entry's function as h registered it, in either form, its declaration
// checked against the entry's signature; nullptr (and a reported failure)
// when h has none.
REALproc Function(host::Instance& h, const Entry& e);

// Calls fn as e's function with args (one per parameter, the receiver first),
// between the host's checks: references balanced, a pending exception kept,
// a returned handle adopted as the caller's.
Value Call(host::Instance& h, const Entry& e, REALproc fn, std::span<const Value> args);
// The same without the host's checks (threads that share one host).
Value CallRaw(const Entry& e, REALproc fn, std::span<const Value> args);

}  // namespace calls
