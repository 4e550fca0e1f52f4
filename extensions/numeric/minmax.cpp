// Element-wise minimum and maximum of two raw arrays into the receiver.
#include "extensions/numeric/minmax.h"

#include "extensions/numeric/minmax_internal.h"
#include "extensions/numeric/receiver_range.h"
#include "frame/errors.h"
#include "frame/marshal.h"

namespace {

bool MinMaxInto(bool is_max, REALmemoryBlock mb, void* firstMem, void* secondMem, int64_t bitSize,
                bool isSigned, int64_t offsetByte, int64_t lengthBytes) {
  if (mb == nullptr) {
    RaiseException("NilObjectException", "memoryblock is nil");
    return false;
  }
  if (firstMem == nullptr || secondMem == nullptr) {
    RaiseException("NilObjectException", "ptr is nil");
    return false;
  }
  if (offsetByte < 0) {
    RaiseException("UnsupportedOperationException", "offset < 0");
    return false;
  }
  rbData block(mb);
  unsigned width = 0;
  switch (bitSize) {
    case 8:
      width = 1;
      break;
    case 16:
      width = 2;
      break;
    case 32:
      width = 4;
      break;
    case 64:
      width = 8;
      break;
    default:
      return false;
  }
  size_t n = 0;
  if (block.data() == nullptr ||
      !jqx::numeric_internal::ReceiverRange(block.length(), offsetByte, lengthBytes, &n) ||
      n < width) {
    return true;
  }
  jqx::minmax_internal::MinMax(block.data() + offsetByte, static_cast<const uint8_t*>(firstMem),
                               static_cast<const uint8_t*>(secondMem), n / width, width, isSigned,
                               is_max);
  return true;
}

}  // namespace

bool MinJQX(REALmemoryBlock mb, void* firstMem, void* secondMem, int64_t bitSize, bool isSigned,
            int64_t offsetByte, int64_t lengthBytes) {
  return MinMaxInto(false, mb, firstMem, secondMem, bitSize, isSigned, offsetByte, lengthBytes);
}

bool MaxJQX(REALmemoryBlock mb, void* firstMem, void* secondMem, int64_t bitSize, bool isSigned,
            int64_t offsetByte, int64_t lengthBytes) {
  return MinMaxInto(true, mb, firstMem, secondMem, bitSize, isSigned, offsetByte, lengthBytes);
}
