// The one place the shell calls a registered function: arguments as they
// cross the boundary, the receiver first (a MemoryBlock or MemoryBlockJQX
// handle, none for a global), the result as it comes back.
#pragma once

#include <optional>
#include <span>
#include <string>

#include "host/host.h"
#include "tools/shell/catalog.h"

namespace shell {

struct Arg {
  Type type;  // the declared type (integers sign- or zero-extended into i)
  int64_t i = 0;
  double d = 0;
  bool b = false;
  void* p = nullptr;  // Ptr, and every handle: MemoryBlock, String, array, object
};

// Calls c with args as a checked call of h (references balanced, a pending
// exception kept for take_exception(), a returned handle adopted as the
// caller's). Nullopt and the reason in *error when it cannot be called.
std::optional<Arg> Invoke(host::Instance& h, const Callable& c, std::span<const Arg> args,
                          std::string* error);

}  // namespace shell
