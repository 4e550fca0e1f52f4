// The receiver checks and range of the scaling, pixel and min/max methods:
// host glue, which raises the exceptions of the first two checks.
#pragma once

#include <cstddef>
#include <cstdint>

#include "frame/errors.h"
#include "frame/range.h"
#include "sdk/plugin_sdk.h"

namespace jqx::numeric_internal {

// The first two checks of the scaling and pixel methods; false, after
// raising, when the method stops there.
inline bool ReceiverAndOffsetPass(REALmemoryBlock mb, int64_t offset) {
  if (mb == nullptr) {
    RaiseException("NilObjectException", "memoryblock is nil");
    return false;
  }
  if (offset < 0) {
    RaiseException("UnsupportedOperationException", "offset < 0");
    return false;
  }
  return true;
}

// The byte length from `offset` that a method works on: `lengthBytes` when
// above 0, else up to the end of the block; cut at a known end, trusted on a
// block of unknown size. False when nothing is left.
inline bool ReceiverRange(int64_t size, int64_t offset, int64_t lengthBytes, size_t* length) {
  if (offset < 0) return false;
  const int64_t n =
      jqx::range::Clipped(size, offset, lengthBytes > 0 ? lengthBytes : size - offset);
  *length = static_cast<size_t>(n);
  return n > 0;
}

}  // namespace jqx::numeric_internal
