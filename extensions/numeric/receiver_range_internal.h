// The receiver checks and range of the scaling, pixel and min/max methods.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>

#include "plugin/errors.h"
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

// The byte length from `offset` (not negative) that a method works on:
// `lengthBytes` when above 0, else up to the end of the block. A length past
// a known size (size > 0) is clipped to the end; with size 0 the caller's
// length is trusted. False when nothing is left.
inline bool ReceiverRange(int64_t size, int64_t offset, int64_t lengthBytes, size_t* length) {
  int64_t n = lengthBytes > 0 ? lengthBytes : size - offset;
  if (n <= 0) return false;
  if (size > 0) {
    if (offset >= size) return false;
    if (n > size - offset) n = size - offset;
  } else if (n > std::numeric_limits<int64_t>::max() - offset) {
    return false;
  }
  *length = static_cast<size_t>(n);
  return true;
}

}  // namespace jqx::numeric_internal
