#include "frame/range.h"

#include "frame/errors.h"

namespace jqx::range {

bool InBlockSlow(int64_t size, int64_t offset, int64_t count, const char* offsetName,
                 const char* countName, const char* method, unsigned unit_shift) {
  const Verdict v = Decide(size, offset, count, Policy::kRaise, unit_shift);
  if (!v.ok) {
    RaiseOutOfBoundsException(v.value, v.bound, v.fault == Fault::kOffset ? offsetName : countName,
                              method);
  }
  return v.ok;
}

}  // namespace jqx::range
