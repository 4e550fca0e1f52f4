/*
 * Builds one table that joins each declaration to its signature and to a generated function that
 * can call it with run-time values. The table is made on first use from the plugin's row macros
 * and only read afterwards. A caller finds an entry, gets the host's function for it through
 * Function, then passes both to Call. Call puts the host's checks around CallRaw, which checks the
 * argument count and runs the entry's invoker; that unpacks the values, makes the typed call and
 * packs the result.
 */
#include "calls/calls.h"

#include <cstring>
#include <type_traits>
#include <utility>
#include <vector>

#include "plugin/rows.h"

namespace calls {
namespace {

// Reads the member that T implies without looking at v.type, so the caller must have filled that
// one. bool is tested first because it also counts as integral. Narrower integers are cut down:
// 300 read as uint8_t gives 44.
template <class T>
T Unwrap(const Value& v) {
  if constexpr (std::is_same_v<T, bool>) {
    return v.b;
  } else if constexpr (std::is_floating_point_v<T>) {
    return static_cast<T>(v.d);
  } else if constexpr (std::is_integral_v<T>) {
    return static_cast<T>(v.i);
  } else {
    static_assert(std::is_pointer_v<T>);
    return static_cast<T>(v.p);
  }
}

template <class T>
Value Wrap(T r) {
  Value v;
  v.type = BoundaryTypeOf<T>();
  if constexpr (std::is_same_v<T, bool>) {
    v.b = r;
  } else if constexpr (std::is_floating_point_v<T>) {
    v.d = r;
  } else if constexpr (std::is_signed_v<T>) {
    // Signed and unsigned results widen differently: int8_t -1 is stored as i = -1, uint8_t 255 as
    // u = 255.
    v.i = r;
  } else if constexpr (std::is_integral_v<T>) {
    v.u = r;
  } else {
    v.p = static_cast<void*>(r);
  }
  return v;
}

template <class F>
struct Invoker;
template <class R, class... A>
struct Invoker<R(A...)> {
  template <size_t... I>
  static Value Call(REALproc fn, const Value* args, std::index_sequence<I...>) {
    auto f = reinterpret_cast<R (*)(A...)>(fn);
    if constexpr (std::is_void_v<R>) {
      f(Unwrap<A>(args[I])...);
      return Value{};
    } else {
      return Wrap<R>(f(Unwrap<A>(args[I])...));
    }
  }
  static Value Invoke(REALproc fn, const Value* args) {
    return Call(fn, args, std::index_sequence_for<A...>{});
  }
};

template <class F>
constexpr Entry Make(const char* owner, const char* declaration, Kind kind) {
  // Signature and invoker both come from F, so they cannot disagree. The two strings are kept as
  // pointers and must outlive the table.
  return {owner, declaration, kind, SignatureOf<F>::value, &Invoker<F>::Invoke};
}

// A row's setter, when it has one, follows its getter.
template <class S>
void AddSetter(std::vector<Entry>& out, const char* owner, const char* declaration) {
  // A row without a setter passes nullptr, whose type is std::nullptr_t, and adds nothing.
  if constexpr (!std::is_same_v<S, std::nullptr_t>) {
    out.push_back(Make<S>(owner, declaration, Kind::Setter));
  }
}

std::vector<Entry> Build() {
  std::vector<Entry> out;
// Expands to two statements that use Build's local out.
#define JQX_EXTENSION_ENTRY(fn, setter, declaration)                           \
  out.push_back(Make<decltype(fn)>("MemoryBlock", declaration, Kind::Method)); \
  AddSetter<decltype(setter)>(out, "MemoryBlock", declaration);
#define JQX_GLOBAL_ENTRY(fn, setter, declaration) \
  out.push_back(Make<decltype(fn)>("", declaration, Kind::Method));
#define JQX_CLASS_ENTRY(fn, setter, declaration) \
  out.push_back(Make<decltype(fn)>("MemoryBlockJQX", declaration, Kind::Method));
#define JQX_PROPERTY_ENTRY(name, type, getter) \
  out.push_back(Make<decltype(getter)>("MemoryBlockJQX", name, Kind::Getter));
  JQX_MEMORYBLOCK_METHODS(JQX_EXTENSION_ENTRY)
  JQX_GLOBAL_METHODS(JQX_GLOBAL_ENTRY)
  JQX_CLASS_METHODS(JQX_CLASS_ENTRY)
  JQX_CLASS_PROPERTIES(JQX_PROPERTY_ENTRY)
  out.push_back(Make<decltype(getDebugging)>("", "Debugging", Kind::Getter));
  out.push_back(Make<decltype(setDebugging)>("", "Debugging", Kind::PropertySetter));
  return out;
}

const std::vector<Entry>& Entries() {
  // Built once, even with several threads, and not changed later, so pointers from Find and the
  // span from All stay valid.
  static const std::vector<Entry> entries = Build();
  return entries;
}

}  // namespace

std::span<const Entry> All() { return Entries(); }

const Entry* Find(std::string_view owner, std::string_view declaration, Kind kind) {
  for (const Entry& e : Entries()) {
    // Kind has to match too, since a getter and its setter share owner and declaration.
    if (e.kind == kind && owner == e.owner && declaration == e.declaration) return &e;
  }
  return nullptr;
}

REALproc Function(host::Instance& h, const Entry& e) {
  switch (e.kind) {
    case Kind::Method:
      return h.function(e.owner, e.declaration, e.signature, false);
    case Kind::Setter:
      return h.function(e.owner, e.declaration, e.signature, true);
    case Kind::Getter:
      return h.property_function(e.owner, e.declaration, e.signature, false);
    case Kind::PropertySetter:
      return h.property_function(e.owner, e.declaration, e.signature, true);
  }
  return nullptr;
}

namespace {

bool IsHandle(BoundaryType t) {
  return t == BoundaryType::MemoryBlock || t == BoundaryType::String || t == BoundaryType::Array ||
         t == BoundaryType::Object;
}

}  // namespace

Value Call(host::Instance& h, const Entry& e, REALproc fn, std::span<const Value> args) {
  host::detail::before_call(h);
  const Value r = CallRaw(e, fn, args);
  // A Ptr result also travels in p but is no handle, so it is not passed on for adoption.
  const bool handle = IsHandle(e.signature.result);
  host::detail::after_call(h, handle ? r.p : nullptr, handle);
  return r;
}

Value CallRaw(const Entry& e, REALproc fn, std::span<const Value> args) {
  // Must come before invoke, which would index past the end of a short argument list.
  if (fn == nullptr || args.size() != e.signature.count) {
    host::report_failure(std::string("call of ") + e.declaration + " with " +
                         std::to_string(args.size()) + " arguments" +
                         (fn == nullptr ? " and no function" : ""));
    return Value{};
  }
  return e.invoke(fn, args.data());
}

}  // namespace calls
