// The receiver checks and range of the scaling, pixel and min/max methods:
// host glue, which raises the exceptions of the first two checks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>

#include "frame/errors.h"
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
// above 0, else up to the end of the block; cut at a known end (a size below
// 0 counts as 0), trusted on a block of unknown size unless its end would
// pass the largest Integer. False when nothing is left.
inline bool ReceiverRange(int64_t size, int64_t offset, int64_t lengthBytes, size_t* length) {
  if (offset < 0) return false;
  // A range inside a known block is the case laid out straight.
  if (__builtin_expect(size > 0, 1)) {
    if (__builtin_expect(offset >= size, 0)) return false;
    const int64_t room = size - offset;
    // lengthBytes in [1, room], in one unsigned comparison.
    *length = static_cast<size_t>(
        static_cast<uint64_t>(lengthBytes) - 1 < static_cast<uint64_t>(room) ? lengthBytes : room);
    return true;
  }
  if (lengthBytes <= 0 || lengthBytes > std::numeric_limits<int64_t>::max() - offset) return false;
  *length = static_cast<size_t>(lengthBytes);
  return true;
}

}  // namespace jqx::numeric_internal
