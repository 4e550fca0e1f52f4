#include "tools/shell/invoke.h"

namespace shell {

std::optional<Arg> Invoke(host::Instance&, const Callable& c, std::span<const Arg>,
                          std::string* error) {
  // Calls need the table of typed invokers (calls/), which this build lacks.
  *error = "this build cannot call " + c.declaration + ": it has no calls library";
  return std::nullopt;
}

}  // namespace shell
