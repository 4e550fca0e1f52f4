#include "tools/shell/invoke.h"

#include <vector>

#include "calls/calls.h"

namespace shell {

namespace {

// The payload of a shell value and of a boundary value share their field
// names; the boundary type says which field holds it.
template <class To, class From>
void CopyPayload(To& to, const From& from, BoundaryType t) {
  switch (t) {
    case BoundaryType::Void:
      break;
    case BoundaryType::Boolean:
      to.b = from.b;
      break;
    case BoundaryType::Single:
    case BoundaryType::Double:
      to.d = from.d;
      break;
    case BoundaryType::Ptr:
    case BoundaryType::MemoryBlock:
    case BoundaryType::String:
    case BoundaryType::Array:
    case BoundaryType::Object:
      to.p = from.p;
      break;
    default:
      to.i = from.i;  // a result is cut to its declared width by the caller
      break;
  }
}

calls::Value ToBoundary(const Arg& a, BoundaryType t) {
  calls::Value v;
  v.type = t;
  CopyPayload(v, a, t);
  return v;
}

Arg FromBoundary(const calls::Value& v, Type t) {
  Arg a;
  a.type = t;
  CopyPayload(a, v, v.type);
  return a;
}

bool IsHandle(BoundaryType t) {
  return t == BoundaryType::MemoryBlock || t == BoundaryType::String || t == BoundaryType::Array ||
         t == BoundaryType::Object;
}

// Whether a MemoryBlockJQX holds storage, and with it one reference to the
// view over it: the references a call of its methods may leave behind.
int64_t HoldsView(host::Instance& h, void* object) {
  static const calls::Entry* size = calls::Find("MemoryBlockJQX", "Size", calls::Kind::Getter);
  const REALproc fn = size != nullptr ? calls::Function(h, *size) : nullptr;
  if (fn == nullptr || object == nullptr) return 0;
  calls::Value args[2];
  args[0].type = BoundaryType::Object;
  args[0].p = object;
  args[1].type = size->signature.params[1];
  return calls::CallRaw(*size, fn, args).i > 0 ? 1 : 0;
}

}  // namespace

std::optional<Arg> Invoke(host::Instance& h, const Callable& c, std::span<const Arg> args,
                          std::string* error) {
  const calls::Entry* e =
      calls::Find(c.owner, c.declaration, c.setter ? calls::Kind::Setter : calls::Kind::Method);
  if (e == nullptr) {
    *error = "this build knows no function for " + c.declaration;
    return std::nullopt;
  }
  if (args.size() != e->signature.count) {
    *error = c.declaration + " takes " + std::to_string(e->signature.count) + " arguments, not " +
             std::to_string(args.size());
    return std::nullopt;
  }
  const REALproc fn = calls::Function(h, *e);
  if (fn == nullptr) {
    *error = "the plugin registered no function for " + c.declaration;
    return std::nullopt;
  }
  std::vector<calls::Value> values;
  values.reserve(args.size());
  for (size_t i = 0; i < args.size(); ++i) {
    values.push_back(ToBoundary(args[i], e->signature.params[i]));
  }
  if (c.owner != "MemoryBlockJQX") return FromBoundary(calls::Call(h, *e, fn, values), c.result);
  // A MemoryBlockJQX keeps a reference to the view over its storage from one
  // call to the next: the call may take one (the object gets storage) or give
  // one up (it loses it), and nothing else.
  void* object = values[0].p;
  const int64_t before = HoldsView(h, object);
  host::detail::before_call(h);
  const calls::Value r = calls::CallRaw(*e, fn, values);
  h.expect_retained(HoldsView(h, object) - before);
  const bool handle = IsHandle(e->signature.result);
  host::detail::after_call(h, handle ? r.p : nullptr, handle);
  return FromBoundary(r, c.result);
}

}  // namespace shell
